// The publish of every new text: one publishDiagnostics per revision with
// the editor's version, carrying the diagnostics and the coverage warnings
// together (so the warnings never blink), then, for ".lirn" files, the test
// results. Every message is sent only while the analysed text is still the
// current one.
#include "handlers/handlers.hpp"
#include "json_text.hpp"
#include "lirn/syntax/json/text.hpp"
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

void publish_diagnostics(LirnLanguageServer& server, const std::string& uri, std::uint64_t revision) {
  // A newer text arrived while this one waited in the queue: its own run
  // will publish.
  if (!server.documents().is_current(uri, revision)) return;
  const auto analysed = server.analysis(uri);
  // Whoever builds a revision's analysis first, the publish task of that
  // revision or of an older one, sends it; the others find it sent.
  if (!analysed || analysed->published.exchange(true)) return;
  if (send_analysis(server, uri, *analysed)) after_publish(server, uri, *analysed);
}

bool send_analysis(LirnLanguageServer& server, const std::string& uri, const Analysed& analysed) {
  const auto& analysis = *analysed.analysis;
  std::string params = "{\"uri\":";
  append_string(params, uri);
  if (analysed.version) {
    params += ",\"version\":";
    params += std::to_string(*analysed.version);
  }
  params += ",\"diagnostics\":";
  append_diagnostics(params, analysis.diagnostics(), analysed.positions);
  params += '}';
  if (!server.notify_if_current(uri, analysis.revision(), "textDocument/publishDiagnostics", jsonrpc::raw_json(params))) {
    return false;
  }
  if (analysis.test_results().is_null()) return true;
  // Written out as they are when no line moves: a large file's results are
  // tens of thousands of values, which a copy would build again.
  if (analysed.positions.counts_alike()) {
    return server.notify_if_current(uri, analysis.revision(), "lirn/testResults",
                                    jsonrpc::raw_json(json_text(analysis.test_results())));
  }
  Json results = analysis.test_results();
  to_client_lines(results, analysed.positions);
  return server.notify_if_current(uri, analysis.revision(), "lirn/testResults", std::move(results));
}

}  // namespace lirn::server
