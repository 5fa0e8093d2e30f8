// Go to definition: the header of the rule named under the cursor.
#include "lirn/ide/definition.hpp"

#include "handlers/handlers.hpp"
#include "protocol_json.hpp"

namespace lirn::server {

Reply handle_definition(LirnLanguageServer& server, const PositionParams& params) {
  const auto& uri = params.uri;
  const auto& position = params.position;
  const auto location = server.documents().with_text(uri, [&](std::string_view text) {
    return find_definition(text, position.line, position.character);
  });
  if (!location || !*location) return Json();
  const auto& found = **location;
  return Json{{"uri", uri},
              {"range", to_json(Range{{found.line, found.start_column}, {found.line, found.end_column}})}};
}

}  // namespace lirn::server
