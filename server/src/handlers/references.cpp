// Find references: every place written with the name under the cursor, in
// the document, the files it imports and the other open documents.
#include "handlers/handlers.hpp"
#include "handlers/navigation_files.hpp"

namespace lirn::server {

Reply handle_references(LirnLanguageServer& server, const ReferenceParams& params) {
  const auto analysed = server.analysis(params.uri);
  if (!analysed || analysed->analysis->grammar() == nullptr) return Json();
  const std::size_t offset = analysed->positions.client_offset(params.position);
  const DocumentAnalysis& analysis = *analysed->analysis;
  // Only a type or a field is known beyond its file: look the name up
  // before waiting for every other document's analysis.
  const NameOccurrence* name = analysis.name_index().at(offset);
  if (name == nullptr) return Json::array();
  const auto others = name->kind == NameKind::Rule ? std::vector<std::shared_ptr<const DocumentAnalysis>>()
                                                   : other_analyses(server, params.uri);
  ClientPlaces places(server, *analysed);
  std::string out = "[";
  for (const auto& place : find_references(analysis, offset, params.include_declaration, others)) {
    if (out.size() > 1) out += ',';
    places.append_location(out, place);
  }
  out += ']';
  return jsonrpc::raw_json(out);
}

}  // namespace lirn::server
