// Hover and completion: the keyword tables of the language library, and
// Cedar's hover for Cedar files.
#include "lirn/ide/cedar_hover.hpp"
#include "lirn/ide/document_kind.hpp"
#include "lirn/ide/keywords.hpp"

#include "handlers/handlers.hpp"
#include "protocol_json.hpp"

namespace lirn::server {

// Answered on the reader thread, so hover never waits behind an analysis:
// it needs only the text, and the editor's positions of the current
// analysis when that is ready.
Reply handle_hover(LirnLanguageServer& server, const PositionParams& params) {
  const DocumentKind kind = document_kind(params.uri);
  const auto answer = [&](std::string_view text, const ClientPositions& positions) -> Json {
    const Position at = positions.from_client(params.position);
    const auto reply = [&](const auto& found) -> Json {
      if (!found) return Json();
      return Json{{"contents", {{"kind", "markdown"}, {"value", found->markdown}}},
                  {"range", to_json(positions.to_client(found->range))}};
    };
    // Cedar files have words of their own; Lirn's would mislead there.
    if (kind != DocumentKind::Lirn) return reply(cedar_hover_at(kind, text, at));
    return reply(keyword_hover_at(text, at));
  };
  if (const auto ready = server.documents().ready_analysis(params.uri)) {
    return answer(ready->analysis->text(), ready->positions);
  }
  const auto text = server.documents().snapshot(params.uri);
  if (!text) return Json();
  return answer(*text, server.positions(*text));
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
