// Conversions from the editor-neutral records of the language library to
// the JSON shapes of the Language Server Protocol. Pure functions.
#pragma once

#include <vector>

#include "client_positions.hpp"
#include "json_text.hpp"
#include "jsonrpc/json_body.hpp"
#include "lirn/ide/types.hpp"

namespace lirn::server {

using jsonrpc::Json;

// Positions and ranges as given: already in the editor's unit.
Json to_json(const Position& position);
Json to_json(const Range& range);
Json to_json(const TextEdit& edit);

// Records of the language library, whose positions are converted to the
// editor's unit on the way out.
// Diagnostics are written straight as JSON text: a publish of a large file
// carries thousands of them on every keystroke. The text is sized ahead (a
// little over, which costs nothing until written): a buffer that doubles as
// it fills holds the text three times over meanwhile.
template <class Out>
void append_diagnostics(Out& out, const std::vector<Diagnostic>& diagnostics, const ClientPositions& positions) {
  std::size_t size = 2;
  for (const auto& diagnostic : diagnostics) {
    size += 160 + diagnostic.message.size() + diagnostic.source.size() + (diagnostic.code ? diagnostic.code->size() : 0);
  }
  out.reserve(out.size() + size);
  out += '[';
  for (const auto& diagnostic : diagnostics) {
    append_separator(out);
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

Json to_json(const DocumentSymbol& symbol, const ClientPositions& positions);

}  // namespace lirn::server
