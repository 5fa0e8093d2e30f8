// When an open document changes, the documents that read it through their
// imports are analysed again, so their schema checks and navigation see the
// new text.
#include <algorithm>

#include "handlers/handlers.hpp"
#include "lirn/ide/document_kind.hpp"
#include "lirn/ide/imports.hpp"

namespace lirn::server {
namespace {

bool imports(const DocumentAnalysis& analysis, const std::string& uri) {
  const auto& files = analysis.imported_files();
  return std::any_of(files.begin(), files.end(), [&](const auto& file) { return file->uri == uri; });
}

}  // namespace

void reanalyse_importers(LirnLanguageServer& server, const std::string& uri) {
  for (const auto& open : server.documents().uris()) {
    if (open == uri || document_kind(open) != DocumentKind::Lirn) continue;
    // Never waits: this runs on the reader thread. A document whose current
    // analysis is not finished may be reading the old text right now, so
    // it is analysed again as well.
    const auto ready = server.documents().ready_analysis(open);
    if (ready && !imports(*ready->analysis, uri)) continue;
    if (const auto revision = server.documents().touch(open)) {
      server.post([&server, open, revision = *revision] { publish_diagnostics(server, open, revision); });
    }
  }
}

}  // namespace lirn::server
