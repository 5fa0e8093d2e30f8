// The document outline, by file kind (the analysis picks the outline). The
// answer is written straight as JSON text: a large file's outline has
// thousands of entries, each of which would otherwise be a dozen small JSON
// values built and then serialised.
#include <charconv>
#include <string>

#include "handlers/handlers.hpp"

namespace lirn::server {
namespace {

void append_number(std::string& out, std::uint32_t value) {
  char digits[16];
  const auto written = std::to_chars(digits, digits + sizeof digits, value);
  out.append(digits, written.ptr);
}

void append_string(std::string& out, const std::string& text) {
  out += Json(text).dump(-1, ' ', false, Json::error_handler_t::replace);
}

void append_range(std::string& out, const Range& range) {
  out += "{\"start\":{\"line\":";
  append_number(out, range.start.line);
  out += ",\"character\":";
  append_number(out, range.start.character);
  out += "},\"end\":{\"line\":";
  append_number(out, range.end.line);
  out += ",\"character\":";
  append_number(out, range.end.character);
  out += "}}";
}

// Outlines are at most a few levels deep (groups, declarations, members),
// so the recursion is bounded by their shape.
void append_symbol(std::string& out, const DocumentSymbol& symbol, const ClientPositions& positions) {
  out += "{\"name\":";
  append_string(out, symbol.name);
  out += ",\"kind\":";
  append_number(out, static_cast<std::uint32_t>(symbol.kind));
  out += ",\"range\":";
  append_range(out, positions.to_client(symbol.range));
  out += ",\"selectionRange\":";
  append_range(out, positions.to_client(symbol.selection_range));
  if (symbol.detail) {
    out += ",\"detail\":";
    append_string(out, *symbol.detail);
  }
  if (symbol.children) {
    out += ",\"children\":[";
    for (std::size_t i = 0; i < symbol.children->size(); ++i) {
      if (i != 0) out += ',';
      append_symbol(out, (*symbol.children)[i], positions);
    }
    out += ']';
  }
  out += '}';
}

}  // namespace

Reply handle_document_symbol(LirnLanguageServer& server, const DocumentParams& params) {
  const auto analysed = server.analysis(params.uri);
  if (!analysed) return Json();
  const auto& symbols = analysed->analysis->symbols();
  std::string out = "[";
  for (std::size_t i = 0; i < symbols.size(); ++i) {
    if (i != 0) out += ',';
    append_symbol(out, symbols[i], analysed->positions);
  }
  out += ']';
  return jsonrpc::raw_json(out);
}

}  // namespace lirn::server
