// didOpen, didChange and didClose. They run on the reader thread in arrival
// order, so the store always ends on the editor's latest text; the analysis
// of each new text then runs on the worker pool.
#include "handlers/handlers.hpp"
#include "protocol_json.hpp"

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

// Only the last change counts and its text is the whole document (full
// synchronisation); ranges are not applied.
void handle_did_change(LirnLanguageServer& server, const DidChangeParams& params) {
  if (params.changes.empty()) return;
  store_and_analyse(server, params.uri, params.changes.back().text);
}

// Diagnostics already sent stay in the editor.
void handle_did_close(LirnLanguageServer& server, const DocumentParams& params) {
  server.documents().remove(params.uri);
}

}  // namespace lirn::server
