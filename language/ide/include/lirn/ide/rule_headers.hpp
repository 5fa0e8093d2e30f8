// Where rule headers ("allow NAME", "deny NAME") first occur in a text, found
// in one pass so that placing every rule of a large file stays linear.
// Pure, thread-safe once built.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace lirn {

// For each keyword, the byte offset just after the first "allow " or
// "deny " occurrence followed by each word (a run of letters, digits and
// "_"). A header only counts for a name when the name is the whole word, so
// the header of `reader` is never taken for `read`. The text must outlive
// the index.
class RuleHeaderIndex {
 public:
  explicit RuleHeaderIndex(std::string_view text);

  struct LinePlace {
    std::size_t line = 0;    // line of the line rule
    std::size_t column = 0;  // byte offset of the name within the line
  };

  // Offset of the name in the first "allow NAME" header, or nothing.
  std::optional<std::size_t> first_allow(std::string_view name) const { return lookup(allow_, "allow ", name); }
  // Offset of the name in the first "deny NAME" header, or nothing.
  std::optional<std::size_t> first_deny(std::string_view name) const { return lookup(deny_, "deny ", name); }

  // The name's place on the first line holding either header; on a line
  // holding both, the "allow" one. A header never spans lines, so this is
  // what searching line after line finds.
  std::optional<LinePlace> first_on_a_line(std::string_view name) const;

 private:
  using Table = std::unordered_map<std::string_view, std::size_t>;
  std::optional<std::size_t> lookup(const Table& table, std::string_view keyword, std::string_view name) const;

  std::string_view text_;
  Table allow_;
  Table deny_;
  std::vector<std::size_t> line_starts_;
};

}  // namespace lirn
