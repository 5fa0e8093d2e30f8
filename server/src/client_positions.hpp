// Positions at the protocol edge. The language library places everything
// by lines split at "\n" with columns in bytes; the editor counts lines at
// "\n", "\r\n" and a lone "\r", and columns in the unit agreed at
// initialize. Every position that crosses the edge goes through one of
// these, both ways. Pure, thread-safe once built; the text must outlive it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lirn/text/line_index.hpp"

namespace lirn::server {

// The protocol's name of an encoding: "utf-8", "utf-16" or "utf-32".
std::string_view encoding_name(PositionEncoding encoding);

// The first of the client's offered encodings that the server supports, or
// UTF-16 (the protocol's default) when it offers none of them.
PositionEncoding negotiate_encoding(const std::vector<std::string>& offered);

class ClientPositions {
 public:
  ClientPositions(std::string_view text, PositionEncoding encoding);

  // A library position (lines at "\n", byte columns) as the editor counts it.
  // A column past the end of its line, or a line past the last, stays past
  // it by as much.
  Position to_client(Position library) const;
  Range to_client(Range library) const;
  // The byte offset of a library position.
  std::size_t library_offset(Position library) const;
  // A byte offset as the editor counts it.
  Position offset_to_client(std::size_t offset) const;

  // An editor position as the library counts it; past the end of its line
  // or of the text, the end of the line or of the text.
  Position from_client(Position client) const;
  // The byte offset of an editor position.
  std::size_t client_offset(Position client) const;

  // Whether both sides count lines and columns alike in this text (ASCII
  // without "\r"): positions then cross the edge unchanged.
  bool counts_alike() const { return same_counts_; }

 private:
  PositionEncoding encoding_;
  // True when the text is ASCII without "\r": both sides then count lines
  // and columns alike, and to_client changes nothing.
  bool same_counts_ = false;
  LineIndex library_;
  LineIndex client_;  // empty when the counts are alike

  const LineIndex& client() const;
};

}  // namespace lirn::server
