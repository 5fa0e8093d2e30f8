// Document highlight: the places of the document written with the name
// under the cursor, the declaration marked as written to.
#include "handlers/handlers.hpp"
#include "handlers/navigation_files.hpp"
#include "json_text.hpp"
#include "lirn/ide/references.hpp"

namespace lirn::server {

Reply handle_document_highlight(LirnLanguageServer& server, const PositionParams& params) {
  const auto analysed = server.analysis(params.uri);
  if (!analysed || analysed->analysis->grammar() == nullptr) return Json();
  const DocumentAnalysis& analysis = *analysed->analysis;
  ClientPlaces places(server, *analysed);
  std::string out = "[";
  for (const auto& highlight : document_highlights(analysis, analysed->positions.client_offset(params.position))) {
    if (out.size() > 1) out += ',';
    out += "{\"range\":";
    append_range(out, places.place(analysis.uri(), analysis.shared_text(), highlight.start, highlight.end));
    out += ",\"kind\":";
    append_number(out, static_cast<std::uint32_t>(highlight.kind));
    out += '}';
  }
  out += ']';
  return jsonrpc::raw_json(out);
}

}  // namespace lirn::server
