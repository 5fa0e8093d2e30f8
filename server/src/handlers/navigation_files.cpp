/*
 * Collects the analyses of the other open Lirn documents in sorted URI order, and turns byte
 * ranges in any file into editor ranges. ClientPlaces reuses the asking document's positions, and
 * builds and caches one line index per other file, keyed by the exact shared text it was built
 * from.
 */
#include "handlers/navigation_files.hpp"

#include <algorithm>

#include "lirn/ide/document_kind.hpp"
#include "json_text.hpp"
#include "protocol_json.hpp"

namespace lirn::server {

std::vector<std::shared_ptr<const DocumentAnalysis>> other_analyses(LirnLanguageServer& server, const std::string& uri) {
  std::vector<std::shared_ptr<const DocumentAnalysis>> out;
  // In URI order, so answers listing several files do not depend on the
  // store's hashing.
  auto uris = server.documents().uris();
  std::sort(uris.begin(), uris.end());
  for (const auto& open : uris) {
    if (open == uri || document_kind(open) != DocumentKind::Lirn) continue;
    if (const auto analysed = server.analysis(open)) out.push_back(analysed->analysis);
  }
  return out;
}

Range ClientPlaces::place(const std::string& uri, const std::shared_ptr<const std::string>& text, std::size_t start,
                          std::size_t end) {
  const ClientPositions* positions = nullptr;
  // The asking document's positions are reused only when both the URI and the very same shared
  // text match; a newer text of that URI needs its own line index.
  if (uri == asking_.analysis->uri() && text == asking_.analysis->shared_text()) {
    positions = &asking_.positions;
  } else {
    File& file = files_[uri];
    // The cached index is rebuilt when the text pointer changes, so two texts of one URI are never
    // placed with each other's lines.
    if (!file.positions || file.text != text) {
      file.text = text;
      file.positions = std::make_unique<ClientPositions>(*text, server_.encoding());
    }
    positions = file.positions.get();
  }
  return Range{positions->offset_to_client(start), positions->offset_to_client(end)};
}

void ClientPlaces::append_location(std::string& out, const NamePlace& place) {
  out += "{\"uri\":";
  append_string(out, place.uri);
  out += ",\"range\":";
  append_range(out, this->place(place.uri, place.text, place.start, place.end));
  out += '}';
}

}  // namespace lirn::server
