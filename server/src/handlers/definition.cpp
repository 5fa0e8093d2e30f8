// Go to definition: the declaration of the rule, type or field under the
// cursor (in an imported file for a type declared there); failing that, the
// header of the rule named by the word under the cursor.
#include "lirn/ide/definition.hpp"

#include "handlers/handlers.hpp"
#include "handlers/navigation_files.hpp"
#include "protocol_json.hpp"

namespace lirn::server {

Reply handle_definition(LirnLanguageServer& server, const PositionParams& params) {
  const auto analysed = server.analysis(params.uri);
  if (!analysed) return Json();
  const ClientPositions& positions = analysed->positions;
  const auto* records = analysed->analysis->grammar();
  if (records == nullptr) return Json();  // Cedar files and degraded analyses name no rules
  const std::size_t offset = positions.client_offset(params.position);
  if (const auto declaration = find_declaration(*analysed->analysis, offset)) {
    return ClientPlaces(server, *analysed).location(*declaration);
  }
  const auto found = find_definition(*records, analysed->analysis->text(), offset);
  if (!found) return Json();
  const Range range{{found->line, found->start_column}, {found->line, found->end_column}};
  return Json{{"uri", params.uri}, {"range", to_json(positions.to_client(range))}};
}

}  // namespace lirn::server
