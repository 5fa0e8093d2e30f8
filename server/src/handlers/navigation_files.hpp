// What the navigation handlers share: the analyses of the other open Lirn
// documents (a rename or a search for references covers them too) and the
// placing of byte ranges of any of those files in the editor's unit.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "handlers/handlers.hpp"
#include "lirn/ide/references.hpp"
#include "protocol_json.hpp"

namespace lirn::server {

// The analyses of the open Lirn documents other than `uri`, waited for when
// being built.
std::vector<std::shared_ptr<const DocumentAnalysis>> other_analyses(LirnLanguageServer& server, const std::string& uri);

// Byte ranges of several files as editor ranges: each file's line index is
// built once, the asking document's taken from its analysis. Not shared
// between threads.
class ClientPlaces {
 public:
  ClientPlaces(const LirnLanguageServer& server, const Analysed& asking) : server_(server), asking_(asking) {}

  // The bytes [start, end) of `text`, the file at `uri`, in the editor's unit.
  Range place(const std::string& uri, const std::shared_ptr<const std::string>& text, std::size_t start,
              std::size_t end);
  Json range(const std::string& uri, const std::shared_ptr<const std::string>& text, std::size_t start,
             std::size_t end) {
    return to_json(place(uri, text, start, end));
  }
  Json location(const NamePlace& place) {
    return Json{{"uri", place.uri}, {"range", range(place.uri, place.text, place.start, place.end)}};
  }
  // `location(place)` written as JSON text at the end of `out`.
  void append_location(std::string& out, const NamePlace& place);

 private:
  struct File {
    std::shared_ptr<const std::string> text;  // kept alive for `positions`
    std::unique_ptr<ClientPositions> positions;
  };
  const LirnLanguageServer& server_;
  const Analysed& asking_;
  std::map<std::string, File> files_;
};

}  // namespace lirn::server
