// Document highlight: the places of the document written with the name
// under the cursor, the declaration marked as written to.
#include "handlers/handlers.hpp"
#include "handlers/navigation_files.hpp"
#include "lirn/ide/references.hpp"

namespace lirn::server {

Reply handle_document_highlight(LirnLanguageServer& server, const PositionParams& params) {
  const auto analysed = server.analysis(params.uri);
  if (!analysed || analysed->analysis->grammar() == nullptr) return Json();
  const DocumentAnalysis& analysis = *analysed->analysis;
  ClientPlaces places(server, *analysed);
  Json out = Json::array();
  for (const auto& highlight : document_highlights(analysis, analysed->positions.client_offset(params.position))) {
    out.push_back(Json{{"range", places.range(analysis.uri(), analysis.shared_text(), highlight.start, highlight.end)},
                       {"kind", static_cast<int>(highlight.kind)}});
  }
  return out;
}

}  // namespace lirn::server
