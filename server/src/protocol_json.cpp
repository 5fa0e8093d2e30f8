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

void append_diagnostics(std::string& out, const std::vector<Diagnostic>& diagnostics, const ClientPositions& positions) {
  out += '[';
  for (const auto& diagnostic : diagnostics) {
    if (out.back() != '[') out += ',';
    out += "{\"range\":";
    append_range(out, positions.to_client(diagnostic.range));
    out += ",\"severity\":";
    append_number(out, static_cast<std::uint32_t>(diagnostic.severity));
    out += ",\"source\":";
    append_string(out, diagnostic.source);
    out += ",\"message\":";
    append_string(out, diagnostic.message);
    if (diagnostic.code) {
      out += ",\"code\":";
      append_string(out, *diagnostic.code);
    }
    if (diagnostic.data) {
      out += ",\"data\":";
      out += jsonrpc::serialise(*diagnostic.data);
    }
    out += '}';
  }
  out += ']';
}

}  // namespace lirn::server
