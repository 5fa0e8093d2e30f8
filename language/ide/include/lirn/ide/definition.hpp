// Go to definition for Lirn files: rule headers located by a text search,
// and the rule named by the word under a cursor. Pure functions, thread-safe.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lirn {

// A rule header found in the text. Columns count bytes within the line.
struct RuleLocation {
  std::string name;
  std::uint32_t line = 0;
  std::uint32_t start_column = 0;
  std::uint32_t end_column = 0;  // start_column + byte length of name
  friend bool operator==(const RuleLocation&, const RuleLocation&) = default;
};

// Byte column in `line` where `name` starts in the first "allow NAME" or,
// failing that, "deny NAME" whose name is not followed by another word
// character (so the header of `reader` is never taken for `read`).
std::optional<std::size_t> find_rule_header(std::string_view line, std::string_view name);

// The header of the rule named by the word at (line, character), with
// `character` a byte column. Nothing when the position is
// outside the text, no word is there, or no rule has that name.
std::optional<RuleLocation> find_definition(std::string_view text, std::uint32_t line, std::uint32_t character);

}  // namespace lirn
