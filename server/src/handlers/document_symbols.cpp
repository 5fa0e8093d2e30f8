// The document outline, by file kind (the analysis picks the outline). The
// answer is written straight as JSON text: a large file's outline has
// thousands of entries, each of which would otherwise be a dozen small JSON
// values built and then serialised.
#include <string>

#include "handlers/handlers.hpp"
#include "json_text.hpp"

namespace lirn::server {
namespace {

// The text of an entry and its children, a little over: the answer is
// sized ahead so that its buffer does not double as it fills. Bounded as
// append_symbol is.
std::size_t estimated_size(const DocumentSymbol& symbol) {
  std::size_t size = 160 + symbol.name.size() + (symbol.detail ? symbol.detail->size() + 16 : 0);
  if (symbol.children) {
    for (const auto& child : *symbol.children) size += estimated_size(child);
  }
  return size;
}

// Outlines are at most a few levels deep (groups, declarations, members),
// so the recursion is bounded by their shape.
void append_symbol(jsonrpc::RawJsonText& out, const DocumentSymbol& symbol, const ClientPositions& positions) {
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
  const auto symbols = analysed->analysis->symbols();
  jsonrpc::RawJsonText out;
  std::size_t size = 2;
  for (const auto& symbol : symbols) size += estimated_size(symbol);
  out.reserve(size);
  out += '[';
  for (std::size_t i = 0; i < symbols.size(); ++i) {
    if (i != 0) out += ',';
    append_symbol(out, symbols[i], analysed->positions);
  }
  out += ']';
  return std::move(out).take();
}

}  // namespace lirn::server
