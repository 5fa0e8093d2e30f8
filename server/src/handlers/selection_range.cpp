// Selection ranges: for each position, the chain of spans from the token
// under it to the whole document, as nested `parent` links.
#include "lirn/ide/selection_ranges.hpp"

#include "handlers/handlers.hpp"
#include "json_text.hpp"
#include "protocol_json.hpp"

namespace lirn::server {
namespace {

// The chain from the innermost span out, each span the `parent` of the one
// before; written as text and without recursion however long the chain (it
// is bounded anyway). Null when no span holds the position.
void append_chain(jsonrpc::RawJsonText& out, const std::vector<ByteSpan>& spans, const ClientPositions& positions) {
  if (spans.empty()) {
    out += "null";
    return;
  }
  for (std::size_t i = 0; i < spans.size(); ++i) {
    out += i == 0 ? "{\"range\":" : ",\"parent\":{\"range\":";
    append_range(out, Range{positions.offset_to_client(spans[i].start), positions.offset_to_client(spans[i].end)});
  }
  for (std::size_t i = 0; i < spans.size(); ++i) out += '}';
}

}  // namespace

// Written straight as JSON text: an editor with many cursors asks for as
// many chains, each a dozen small JSON objects otherwise.
Reply handle_selection_range(LirnLanguageServer& server, const SelectionRangeParams& params) {
  const auto analysed = server.analysis(params.uri);
  if (!analysed) return Json();
  const auto& analysis = *analysed->analysis;
  const ClientPositions& positions = analysed->positions;
  jsonrpc::RawJsonText out;
  out += '[';
  for (const Position& position : params.positions) {
    append_separator(out);
    append_chain(out, selection_spans(analysis.syntax_tree(), analysis.text(), positions.client_offset(position)),
                 positions);
  }
  out += ']';
  return std::move(out).take();
}

}  // namespace lirn::server
