// Folding ranges from the analysis, in the editor's unit; an editor that
// folds whole lines only gets the lines.
#include "lirn/ide/folding_ranges.hpp"

#include "handlers/handlers.hpp"
#include "json_text.hpp"
#include "protocol_json.hpp"

namespace lirn::server {

// Written straight as JSON text: a large file has thousands of regions,
// each of which would otherwise be a small JSON object built and serialised.
Reply handle_folding_range(LirnLanguageServer& server, const DocumentParams& params) {
  const auto analysed = server.analysis(params.uri);
  if (!analysed) return Json();
  const ClientPositions& positions = analysed->positions;
  const bool lines_only = server.features().line_folding_only;
  jsonrpc::RawJsonText out;
  out += '[';
  for (const auto& region : analysed->analysis->folding_ranges()) {
    const Position start = positions.offset_to_client(region.start);
    const Position end = positions.offset_to_client(region.end);
    // A line break the library does not count (a lone "\r") can still leave
    // the editor's lines equal.
    if (end.line <= start.line) continue;
    append_separator(out);
    out += "{\"startLine\":";
    append_number(out, start.line);
    out += ",\"endLine\":";
    append_number(out, end.line);
    if (!lines_only) {
      out += ",\"startCharacter\":";
      append_number(out, start.character);
      out += ",\"endCharacter\":";
      append_number(out, end.character);
    }
    if (region.kind == FoldKind::Comment) out += ",\"kind\":\"comment\"";
    out += '}';
  }
  out += ']';
  return std::move(out).take();
}

}  // namespace lirn::server
