// The publish of every new text: one publishDiagnostics per revision with
// the editor's version, carrying the diagnostics and the coverage warnings
// together (so the warnings never blink), then, for ".lirn" files, the test
// results. Every message is sent only while the analysed text is still the
// current one.
#include "handlers/handlers.hpp"
#include "json_text.hpp"
#include "protocol_json.hpp"

namespace lirn::server {
namespace {

void append_bool(jsonrpc::RawJsonText& out, bool value) { out += value ? "true" : "false"; }

// One test's or rule's line as the editor counts lines.
void append_line(jsonrpc::RawJsonText& out, std::uint32_t line, const ClientPositions& positions) {
  append_number(out, positions.to_client(Position{line, 0}).line);
}

// The parameters of `lirn/testResults` (see test_results_params) written
// straight as text: a large file's are tens of thousands of entries.
jsonrpc::RawJsonText test_results_text(const std::string& uri, const std::optional<InlineTestRun>& run,
                                       const ClientPositions& positions) {
  jsonrpc::RawJsonText out;
  // Sized ahead, a little over, as the diagnostics are.
  std::size_t size = uri.size() + 64;
  for (std::size_t i = 0; run && i < run->tests.size(); ++i) size += 96 + run->tests[i].name.size() + run->tests[i].message.size();
  for (std::size_t i = 0; run && i < run->coverage.size(); ++i) size += 112 + run->coverage[i].name.size();
  out.reserve(size);
  out += "{\"uri\":";
  append_string(out, uri);
  out += ",\"tests\":[";
  for (std::size_t i = 0; run && i < run->tests.size(); ++i) {
    const TestResult& test = run->tests[i];
    out += i == 0 ? "{\"name\":" : ",{\"name\":";
    append_string(out, test.name);
    out += ",\"line\":";
    append_line(out, test.line, positions);
    out += ",\"passed\":";
    append_bool(out, test.passed);
    out += ",\"message\":";
    append_string(out, test.message);
    out += '}';
  }
  out += "],\"coverage\":[";
  for (std::size_t i = 0; run && i < run->coverage.size(); ++i) {
    const RuleCoverage& rule = run->coverage[i];
    out += i == 0 ? "{\"name\":" : ",{\"name\":";
    append_string(out, rule.name);
    out += ",\"line\":";
    append_line(out, rule.line, positions);
    out += ",\"has_positive\":";
    append_bool(out, rule.has_positive);
    out += ",\"has_negative\":";
    append_bool(out, rule.has_negative);
    out += ",\"status\":";
    append_string(out, rule.status);
    out += '}';
  }
  out += "]}";
  return out;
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
  jsonrpc::RawJsonText params;
  params += "{\"uri\":";
  append_string(params, uri);
  if (analysed.version) {
    params += ",\"version\":";
    params += std::to_string(*analysed.version);
  }
  params += ",\"diagnostics\":";
  append_diagnostics(params, analysis.diagnostics(), analysed.positions);
  params += '}';
  if (!server.notify_if_current(uri, analysis.revision(), "textDocument/publishDiagnostics", std::move(params).take())) {
    return false;
  }
  if (!analysis.ran_tests()) return true;
  return server.notify_if_current(uri, analysis.revision(), "lirn/testResults",
                                  test_results_text(uri, analysis.test_run(), analysed.positions).take());
}

}  // namespace lirn::server
