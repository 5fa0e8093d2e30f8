// The analysis run on every new text: the diagnostics by document kind, then,
// for ".lirn" files, the inline tests with their coverage warnings. Every
// message is sent only while the analysed text is still the current one.
#include "handlers/handlers.hpp"
#include "lirn/ide/document_diagnostics.hpp"
#include "lirn/ide/inline_tests.hpp"
#include "protocol_json.hpp"

namespace lirn::server {
namespace {

// The tests' and rules' line numbers as the editor counts lines.
void to_client_lines(Json& test_results, const ClientPositions& positions) {
  for (const char* list : {"tests", "coverage"}) {
    const auto entries = test_results.find(list);
    if (entries == test_results.end() || !entries->is_array()) continue;
    for (auto& entry : *entries) {
      if (!entry.contains("line") || !entry["line"].is_number_unsigned()) continue;
      entry["line"] = positions.to_client(Position{entry["line"].get<std::uint32_t>(), 0}).line;
    }
  }
}

}  // namespace

void publish_diagnostics(LirnLanguageServer& server, const std::string& uri, const std::string& text,
                         std::uint64_t revision) {
  // A newer text arrived while this one waited in the queue: its own run
  // will publish.
  if (!server.documents().is_current(uri, revision)) return;
  const auto diagnostics = document_diagnostics(document_kind(uri), text);
  const ClientPositions positions = server.positions(text);
  if (!server.notify_if_current(uri, revision, "textDocument/publishDiagnostics",
                                {{"uri", uri}, {"diagnostics", to_json(diagnostics, positions)}})) {
    return;
  }
  if (!runs_inline_tests(uri)) return;

  // The test stage: results first, then the list again with coverage
  // warnings (left out when the file neither tests nor compiles).
  auto stage = run_test_stage(uri, text, diagnostics);
  to_client_lines(stage.test_results, positions);
  if (!server.notify_if_current(uri, revision, "lirn/testResults", std::move(stage.test_results))) return;
  if (stage.republish) {
    server.notify_if_current(uri, revision, "textDocument/publishDiagnostics",
                             {{"uri", uri}, {"diagnostics", to_json(*stage.republish, positions)}});
  }
}

}  // namespace lirn::server
