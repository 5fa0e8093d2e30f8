// prepareRename and rename: the name under the cursor, renamed in every file
// that writes it. A refused new name is an error the editor shows.
#include "handlers/handlers.hpp"
#include "handlers/navigation_files.hpp"
#include "json_text.hpp"
#include "lirn/ide/rename.hpp"

namespace lirn::server {
namespace {

// The protocol's code for a well-formed request that cannot be carried out.
constexpr int kRequestFailed = -32803;

}  // namespace

Reply handle_prepare_rename(LirnLanguageServer& server, const PositionParams& params) {
  const auto analysed = server.analysis(params.uri);
  if (!analysed || analysed->analysis->grammar() == nullptr) return Json();
  const auto place = prepare_rename(*analysed->analysis, analysed->positions.client_offset(params.position));
  if (!place) return Json();
  return ClientPlaces(server, *analysed).range(place->uri, place->text, place->start, place->end);
}

Reply handle_rename(LirnLanguageServer& server, const RenameParams& params) {
  const auto analysed = server.analysis(params.uri);
  if (!analysed || analysed->analysis->grammar() == nullptr) return Json();
  const DocumentAnalysis& analysis = *analysed->analysis;
  const std::size_t offset = analysed->positions.client_offset(params.position);
  const NameOccurrence* name = analysis.name_index().at(offset);
  if (name == nullptr) return Json();
  const auto others = name->kind == NameKind::Rule ? std::vector<std::shared_ptr<const DocumentAnalysis>>()
                                                   : other_analyses(server, params.uri);
  const auto edits = rename_name(analysis, offset, params.new_name, others);
  if (!edits) return tl::make_unexpected(ResponseError{kRequestFailed, edits.error()});
  // A rename of a much-used type edits thousands of places: the workspace
  // edit is written as text.
  ClientPlaces places(server, *analysed);
  std::string out = "{\"changes\":{";
  for (const auto& [uri, file] : *edits) {
    if (out.back() != '{') out += ',';
    append_string(out, uri);
    out += ":[";
    for (std::size_t i = 0; i < file.ranges.size(); ++i) {
      if (i != 0) out += ',';
      out += "{\"range\":";
      append_range(out, places.place(uri, file.text, file.ranges[i].first, file.ranges[i].second));
      out += ",\"newText\":";
      append_string(out, file.new_text);
      out += '}';
    }
    out += ']';
  }
  out += "}}";
  return jsonrpc::raw_json(out);
}

}  // namespace lirn::server
