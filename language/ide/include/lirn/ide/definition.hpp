// Go to definition for Lirn files: the rule named by the word under a
// cursor, placed by the span of its name in the grammar records. Pure
// functions, thread-safe.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "lirn/syntax/grammar/program.hpp"

namespace lirn {

// Where a rule's name is written: byte offsets into the text (end
// exclusive), and the same place as a line and byte columns (0-based).
struct RuleLocation {
  std::string name;
  std::size_t start_byte = 0;
  std::size_t end_byte = 0;
  std::uint32_t line = 0;
  std::uint32_t start_column = 0;
  std::uint32_t end_column = 0;
  friend bool operator==(const RuleLocation&, const RuleLocation&) = default;
};

// The name of the first rule called by the word at `byte_offset` of `text`
// (the text `parse` was made from). The word is made of letters, digits and
// "_"; a cursor just after a word still names it. Nothing when the offset is
// at a line's end or past the text, no word is there, or no rule written
// with a name has that name (an unnamed rule is no definition: its name is
// only its effect's keyword).
std::optional<RuleLocation> find_definition(const grammar::GrammarParse& parse, std::string_view text,
                                            std::size_t byte_offset);

// The same at (line, character), `character` a byte column within the line;
// lines split at "\n". Parses `text` first.
std::optional<RuleLocation> find_definition(std::string_view text, std::uint32_t line, std::uint32_t character);

}  // namespace lirn
