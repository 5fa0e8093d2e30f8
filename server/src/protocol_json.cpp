#include "protocol_json.hpp"

#include "json_text.hpp"

namespace lirn::server {

Json to_json(const Position& position) {
  return {{"line", position.line}, {"character", position.character}};
}

Json to_json(const Range& range) { return {{"start", to_json(range.start)}, {"end", to_json(range.end)}}; }

Json to_json(const TextEdit& edit) { return {{"range", to_json(edit.range)}, {"newText", edit.new_text}}; }

// Outlines are at most a few levels deep (groups, declarations, members),
// so the recursion is bounded by their shape.
Json to_json(const DocumentSymbol& symbol, const ClientPositions& positions) {
  Json out{{"name", symbol.name},
           {"kind", static_cast<int>(symbol.kind)},
           {"range", to_json(positions.to_client(symbol.range))},
           {"selectionRange", to_json(positions.to_client(symbol.selection_range))}};
  if (symbol.detail) out["detail"] = *symbol.detail;
  if (symbol.children) {
    out["children"] = Json::array();
    for (const auto& child : *symbol.children) out["children"].push_back(to_json(child, positions));
  }
  return out;
}

}  // namespace lirn::server
