// The analysis run on every new text: the diagnostics by document kind, then,
// for ".lirn" files, the inline tests with their coverage warnings. Every
// message is sent only while the analysed text is still the current one.
#include "handlers/handlers.hpp"
#include "lirn/ide/document_diagnostics.hpp"
#include "lirn/ide/inline_tests.hpp"
#include "protocol_json.hpp"

namespace lirn::server {

void publish_diagnostics(LirnLanguageServer& server, const std::string& uri, const std::string& text,
                         std::uint64_t revision) {
  // A newer text arrived while this one waited in the queue: its own run
  // will publish.
  if (!server.documents().is_current(uri, revision)) return;
  const auto diagnostics = document_diagnostics(document_kind(uri), text);
  if (!server.notify_if_current(uri, revision, "textDocument/publishDiagnostics",
                                {{"uri", uri}, {"diagnostics", to_json(diagnostics)}})) {
    return;
  }
  if (!runs_inline_tests(uri)) return;

  // The test stage: results first, then the list again with coverage
  // warnings (left out when the file neither tests nor compiles).
  auto stage = run_test_stage(uri, text, diagnostics);
  if (!server.notify_if_current(uri, revision, "lirn/testResults", std::move(stage.test_results))) return;
  if (stage.republish) {
    server.notify_if_current(uri, revision, "textDocument/publishDiagnostics",
                             {{"uri", uri}, {"diagnostics", to_json(*stage.republish)}});
  }
}

}  // namespace lirn::server
