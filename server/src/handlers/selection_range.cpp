// Selection ranges: for each position, the chain of spans from the token
// under it to the whole document, as nested `parent` links.
#include "lirn/ide/selection_ranges.hpp"

#include "handlers/handlers.hpp"
#include "protocol_json.hpp"

namespace lirn::server {
namespace {

// Built from the outermost span inwards, so no recursion is needed however
// long the chain (it is bounded anyway).
Json selection_chain(const std::vector<ByteSpan>& spans, const ClientPositions& positions) {
  Json chain;
  for (auto span = spans.rbegin(); span != spans.rend(); ++span) {
    Json link{{"range", to_json(Range{positions.offset_to_client(span->start), positions.offset_to_client(span->end)})}};
    if (!chain.is_null()) link["parent"] = std::move(chain);
    chain = std::move(link);
  }
  return chain;
}

}  // namespace

Reply handle_selection_range(LirnLanguageServer& server, const SelectionRangeParams& params) {
  const auto analysed = server.analysis(params.uri);
  if (!analysed) return Json();
  const auto& analysis = *analysed->analysis;
  const ClientPositions& positions = analysed->positions;
  Json out = Json::array();
  for (const Position& position : params.positions) {
    const auto spans = selection_spans(analysis.syntax_tree(), analysis.text(), positions.client_offset(position));
    out.push_back(selection_chain(spans, positions));
  }
  return out;
}

}  // namespace lirn::server
