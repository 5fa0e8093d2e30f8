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

void handle_did_open(LirnLanguageServer& server, const Json& params) {
  const auto& document = params.at("textDocument");
  store_and_analyse(server, document.at("uri").get<std::string>(),
                    document.at("text").get<std::string>());
}

// Only the last change counts and its text is the whole document (full
// synchronisation); ranges are not applied.
void handle_did_change(LirnLanguageServer& server, const Json& params) {
  const auto& changes = params.at("contentChanges");
  if (!changes.is_array() || changes.empty()) return;
  store_and_analyse(server, document_uri(params), changes.back().at("text").get<std::string>());
}

// Diagnostics already sent stay in the editor.
void handle_did_close(LirnLanguageServer& server, const Json& params) {
  server.documents().remove(document_uri(params));
}

}  // namespace lirn::server
