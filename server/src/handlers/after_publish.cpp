// After a revision's diagnostics are sent, the worker that sent them makes
// what the navigation requests, completion and the code lenses read from it,
// so neither the next keystroke's publish nor the first request waits for it.
#include "handlers/handlers.hpp"
#include "lirn/ide/references.hpp"

namespace lirn::server {

void after_publish(LirnLanguageServer& server, const std::string& uri, const Analysed& analysed) {
  const DocumentAnalysis& analysis = *analysed.analysis;
  if (analysis.test_run()) {
    server.last_test_runs().remember(uri, analysis.revision(), *analysis.test_run(), server.documents().uris());
  }
  // A text replaced meanwhile, even while its catalogue or index is being
  // made, is analysed again: they would go unread, and while they are made
  // the records they read cannot be handed on to the next analysis.
  const auto stale = [&] { return !server.documents().is_current(uri, analysis.revision()); };
  if (stale()) return;
  server.documents().keep_catalogue(uri, analysis.revision(), analysis.shared_completion_catalogue());
  if (analysis.grammar() == nullptr || stale()) return;
  analysis.prepare_name_index(stale);
}

}  // namespace lirn::server
