// Code lenses: the analysis's test results and rule coverage (or, while the
// tests do not run, the last run's), each with the command that runs the
// file's tests again.
#include "lirn/ide/code_lens.hpp"

#include "handlers/handlers.hpp"
#include "json_text.hpp"
#include "protocol_json.hpp"

namespace lirn::server {
namespace {

// This text's lenses; while its tests do not run, those of the last run,
// marked as such, rather than none until the file reads again.
std::vector<CodeLensItem> lenses(LirnLanguageServer& server, const std::string& uri, const DocumentAnalysis& analysis) {
  const grammar::GrammarParse* records = analysis.grammar();
  if (records == nullptr || !records->program || !tests_without_run(*records->program, analysis.test_run())) {
    if (analysis.test_run()) {
      server.last_test_runs().remember(uri, analysis.revision(), *analysis.test_run(), server.documents().uris());
    }
    return analysis.code_lenses();
  }
  const auto last = server.last_test_runs().last(uri);
  return earlier_code_lenses(*records->program, last ? *last : InlineTestRun{});
}

}  // namespace

// Written straight as JSON text: a large file has a lens per rule, tens of
// thousands of small JSON objects otherwise.
Reply handle_code_lens(LirnLanguageServer& server, const DocumentParams& params) {
  const auto analysed = server.analysis(params.uri);
  if (!analysed) return Json();
  const ClientPositions& positions = analysed->positions;
  // Every lens runs the same command on the same file.
  std::string command_tail;
  command_tail += ",\"command\":";
  append_string(command_tail, kRunTestsCommand);
  command_tail += ",\"arguments\":[";
  append_string(command_tail, params.uri);
  command_tail += "]}}";
  const auto items = lenses(server, params.uri, *analysed->analysis);
  std::size_t size = 2;
  for (const auto& lens : items) size += 64 + lens.title.size() + command_tail.size();
  jsonrpc::RawJsonText out;
  out.reserve(size);  // a little over, so that the buffer does not double as it fills
  out += '[';
  for (const auto& lens : items) {
    append_separator(out);
    out += "{\"range\":";
    append_range(out, Range{positions.offset_to_client(lens.start), positions.offset_to_client(lens.end)});
    out += ",\"command\":{\"title\":";
    append_string(out, lens.title);
    out += command_tail;
  }
  out += ']';
  return std::move(out).take();
}

}  // namespace lirn::server
