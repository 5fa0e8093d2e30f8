// Go to definition: the header of the rule named under the cursor.
#include "lirn/ide/definition.hpp"

#include "handlers/handlers.hpp"
#include "protocol_json.hpp"

namespace lirn::server {

Reply handle_definition(LirnLanguageServer& server, const PositionParams& params) {
  const auto& uri = params.uri;
  const auto& position = params.position;
  const auto location = server.documents().with_text(uri, [&](std::string_view text) -> Json {
    const ClientPositions positions = server.positions(text);
    const Position at = positions.from_client(position);
    const auto found = find_definition(text, at.line, at.character);
    if (!found) return Json();
    const Range range{{found->line, found->start_column}, {found->line, found->end_column}};
    return Json{{"uri", uri}, {"range", to_json(positions.to_client(range))}};
  });
  return location ? *location : Json();
}

}  // namespace lirn::server
