// The command lirn.runTests: shows the tests of a Lirn file as they stand
// for its current text, and has the editor ask for the code lenses again.
//
// A file's tests run as part of each revision's analysis (only the rules
// and tests an edit changed are evaluated again, with the results of a full
// run), so the command waits for the current text's analysis, which has run
// them for exactly this text, and sends its diagnostics and test results
// again. The lenses then read the same run.
#include "lirn/ide/document_kind.hpp"

#include "handlers/handlers.hpp"

namespace lirn::server {

Reply run_tests(LirnLanguageServer& server, const Json& arguments) {
  // A command of the wrong shape runs nothing and still answers.
  if (!arguments.is_array() || arguments.empty() || !arguments.front().is_string()) return Json();
  const std::string uri = arguments.front().get<std::string>();
  if (!runs_inline_tests(uri)) return Json();
  const auto analysed = server.analysis(uri);
  if (!analysed || !send_analysis(server, uri, *analysed)) return Json();
  if (server.features().code_lens_refresh) {
    // The answer carries nothing to act on.
    server.client().request("workspace/codeLens/refresh", Json(), [](const jsonrpc::Reply&) {});
  }
  return Json();
}

}  // namespace lirn::server
