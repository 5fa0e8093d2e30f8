// Hover and completion: the keyword tables of the language library, and
// Cedar's hover for Cedar files.
#include "lirn/ide/cedar_hover.hpp"
#include "lirn/ide/document_kind.hpp"
#include "lirn/ide/keywords.hpp"

#include "handlers/handlers.hpp"
#include "protocol_json.hpp"

namespace lirn::server {

Reply handle_hover(LirnLanguageServer& server, const PositionParams& params) {
  const DocumentKind kind = document_kind(params.uri);
  const auto hover = server.documents().with_text(params.uri, [&](std::string_view text) -> Json {
    const ClientPositions positions = server.positions(text);
    const Position at = positions.from_client(params.position);
    auto reply = [&](std::string_view markdown, const Range& range) {
      return Json{{"contents", {{"kind", "markdown"}, {"value", markdown}}},
                  {"range", to_json(positions.to_client(range))}};
    };
    // Cedar files have words of their own; Lirn's would mislead there.
    if (kind != DocumentKind::Lirn) {
      const auto found = cedar_hover_at(kind, text, at);
      return found ? reply(found->markdown, found->range) : Json();
    }
    const auto found = keyword_hover_at(text, at);
    return found ? reply(found->markdown, found->range) : Json();
  });
  return hover ? *hover : Json();
}

// The same list everywhere: the document and position are not read.
Reply handle_completion(LirnLanguageServer&) {
  Json items = Json::array();
  for (const auto& item : keyword_completions()) {
    Json json{{"label", item.label}, {"kind", static_cast<int>(item.kind)}, {"detail", item.detail}};
    if (item.insert_text) {
      json["insertText"] = *item.insert_text;
      json["insertTextFormat"] = 2;  // snippet
    }
    items.push_back(std::move(json));
  }
  return items;
}

}  // namespace lirn::server
