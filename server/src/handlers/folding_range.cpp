// Folding ranges from the analysis, in the editor's unit; an editor that
// folds whole lines only gets the lines.
#include "lirn/ide/folding_ranges.hpp"

#include "handlers/handlers.hpp"
#include "protocol_json.hpp"

namespace lirn::server {

Reply handle_folding_range(LirnLanguageServer& server, const DocumentParams& params) {
  const auto analysed = server.analysis(params.uri);
  if (!analysed) return Json();
  const ClientPositions& positions = analysed->positions;
  const bool lines_only = server.features().line_folding_only;
  Json out = Json::array();
  for (const auto& region : analysed->analysis->folding_ranges()) {
    const Position start = positions.offset_to_client(region.start);
    const Position end = positions.offset_to_client(region.end);
    // A line break the library does not count (a lone "\r") can still leave
    // the editor's lines equal.
    if (end.line <= start.line) continue;
    Json range{{"startLine", start.line}, {"endLine", end.line}};
    if (!lines_only) {
      range["startCharacter"] = start.character;
      range["endCharacter"] = end.character;
    }
    if (region.kind == FoldKind::Comment) range["kind"] = "comment";
    out.push_back(std::move(range));
  }
  return out;
}

}  // namespace lirn::server
