// The document outline, by file kind (the analysis picks the outline). The
// answer is written straight as JSON text: a large file's outline has
// thousands of entries, each of which would otherwise be a dozen small JSON
// values built and then serialised.
#include <string>

#include "handlers/handlers.hpp"
#include "lirn/ide/symbols.hpp"
#include "json_text.hpp"

namespace lirn::server {
namespace {

// An entry's own members: all but its children and the closing brace.
void append_members(jsonrpc::RawJsonText& out, const DocumentSymbol& symbol, const ClientPositions& positions) {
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
}

// Outlines are at most a few levels deep (groups, declarations, members),
// so the recursion is bounded by their shape.
void append_symbol(jsonrpc::RawJsonText& out, const DocumentSymbol& symbol, const ClientPositions& positions) {
  append_members(out, symbol, positions);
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

// The outline written as the analysis makes it: the entries of a large
// file's outline never all exist at once.
class JsonOutline final : public OutlineWriter {
 public:
  JsonOutline(jsonrpc::RawJsonText& out, const ClientPositions& positions) : out_(out), positions_(positions) {}

  void open_group(const DocumentSymbol& group, std::size_t) override {
    append_separator(out_);
    append_members(out_, group, positions_);
    out_ += ",\"children\":[";
  }
  void entry(const DocumentSymbol& symbol) override {
    append_separator(out_);
    append_symbol(out_, symbol, positions_);
  }
  void close_group() override { out_ += "]}"; }

 private:
  jsonrpc::RawJsonText& out_;
  const ClientPositions& positions_;
};

// Sized ahead, a little over (an entry's text is about 200 bytes): a buffer
// that doubles as it fills holds the answer three times over meanwhile.
std::size_t estimated_size(const DocumentAnalysis& analysis) {
  const grammar::GrammarParse* records = analysis.grammar();
  if (records != nullptr && records->program) return records->program->items.size() * 256 + 1024;
  return analysis.text().size() * 2 + 1024;
}

}  // namespace

Reply handle_document_symbol(LirnLanguageServer& server, const DocumentParams& params) {
  const auto analysed = server.analysis(params.uri);
  if (!analysed) return Json();
  jsonrpc::RawJsonText out;
  out.reserve(estimated_size(*analysed->analysis));
  out += '[';
  JsonOutline outline(out, analysed->positions);
  analysed->analysis->write_symbols(outline);
  out += ']';
  return std::move(out).take();
}

}  // namespace lirn::server
