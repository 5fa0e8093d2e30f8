// didOpen, didChange and didClose. They run on the reader thread in arrival
// order, so the store always ends on the editor's latest text; the analysis
// of each new text then runs on the worker pool.
#include "handlers/handlers.hpp"
#include "lirn/text/line_index.hpp"
#include "protocol_json.hpp"

#include <algorithm>

namespace lirn::server {
namespace {

void store_and_analyse(LirnLanguageServer& server, const std::string& uri, std::string text) {
  const auto revision = server.documents().put(uri, text);
  server.post([&server, uri, text = std::move(text), revision] {
    publish_diagnostics(server, uri, text, revision);
  });
}

}  // namespace

void handle_did_open(LirnLanguageServer& server, const DidOpenParams& params) {
  store_and_analyse(server, params.uri, params.text);
}

// The changes apply in order: one without a range replaces the whole text;
// one with a range replaces that range, counted in the editor's unit on the
// text the changes before it left. A range change to a document that is
// not open has nothing to apply to and is dropped.
void handle_did_change(LirnLanguageServer& server, const DidChangeParams& params) {
  if (params.changes.empty()) return;
  const auto stored = server.documents().snapshot(params.uri);
  bool have_text = stored != nullptr;
  std::string text = stored ? *stored : std::string();
  for (const auto& change : params.changes) {
    if (!change.range) {
      text = change.text;
      have_text = true;
      continue;
    }
    if (!have_text) return;
    const LineIndex lines(text);
    const std::size_t start = lines.offset(change.range->start, server.encoding());
    const std::size_t end = std::max(start, lines.offset(change.range->end, server.encoding()));
    text.replace(start, end - start, change.text);
  }
  store_and_analyse(server, params.uri, std::move(text));
}

// Diagnostics already sent stay in the editor.
void handle_did_close(LirnLanguageServer& server, const DocumentParams& params) {
  server.documents().remove(params.uri);
}

}  // namespace lirn::server
