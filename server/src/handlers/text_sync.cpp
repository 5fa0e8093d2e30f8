// didOpen, didChange and didClose. They run on the reader thread in arrival
// order, so the store always ends on the editor's latest text; the analysis
// of each new text then runs on the worker pool.
#include "handlers/handlers.hpp"

namespace lirn::server {
namespace {

void analyse_later(LirnLanguageServer& server, const std::string& uri, std::uint64_t revision) {
  server.post([&server, uri, revision] { publish_diagnostics(server, uri, revision); });
}

}  // namespace

void handle_did_open(LirnLanguageServer& server, const DidOpenParams& params) {
  analyse_later(server, params.uri, server.documents().put(params.uri, params.text, params.version));
}

void handle_did_change(LirnLanguageServer& server, const DidChangeParams& params) {
  if (params.changes.empty()) return;
  const auto revision = server.documents().change(params.uri, params.changes, server.encoding(), params.version);
  if (revision) analyse_later(server, params.uri, *revision);
  if (revision) reanalyse_importers(server, params.uri);
}

// Diagnostics already sent stay in the editor.
void handle_did_close(LirnLanguageServer& server, const DocumentParams& params) {
  server.documents().remove(params.uri);
  server.semantic_token_results().forget(params.uri);
}

}  // namespace lirn::server
