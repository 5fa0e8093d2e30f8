// The analysis run on every new text: the diagnostics by file kind, then,
// for ".lirn" files, the inline tests with their coverage warnings. Every
// message is sent only while the analysed text is still the current one.
#include "file_kind.hpp"
#include "handlers/handlers.hpp"
#include "lirn/lsp/cedar_features.hpp"
#include "lirn/lsp/syntax_diagnostics.hpp"
#include "lirn/lsp_core/inline_tests.hpp"
#include "protocol_json.hpp"

namespace lirn::server {
namespace {

std::vector<Diagnostic> first_list(const std::string& uri, const std::string& text) {
  if (is_cedarschema_uri(uri)) return cedarschema_parse_diagnostics(text);
  if (is_cedar_uri(uri)) {
    // The hand-written parser's errors are the more precise; the grammar's
    // list is shown only when the parser and the conversion are content.
    auto parser = cedar_parse_diagnostics(text);
    if (!parser.empty()) return parser;
    return cedar_ts_parse_diagnostics(text);
  }
  return parse_diagnostics(text);
}

}  // namespace

void publish_diagnostics(LirnLanguageServer& server, const std::string& uri, const std::string& text,
                         std::uint64_t revision) {
  // A newer text arrived while this one waited in the queue: its own run
  // will publish.
  if (!server.documents().is_current(uri, revision)) return;
  const auto diagnostics = first_list(uri, text);
  if (!server.notify_if_current(uri, revision, "textDocument/publishDiagnostics",
                                {{"uri", uri}, {"diagnostics", to_json(diagnostics)}})) {
    return;
  }
  if (!is_lirn_test_uri(uri)) return;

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
