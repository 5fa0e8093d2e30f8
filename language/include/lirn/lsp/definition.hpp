// Go-to-definition for Lirn files: the header of the rule named by the word
// under the cursor, found by a text search over the rules of the grammar
// parse. Pure functions, thread-safe.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lirn {

// Where a rule's name stands in its header line. Columns are byte offsets
// within the line.
struct RuleLocation {
  std::string name;
  std::uint32_t line = 0;
  std::uint32_t start_column = 0;
  std::uint32_t end_column = 0;
  friend bool operator==(const RuleLocation&, const RuleLocation&) = default;
};

// One location per rule whose header ("allow NAME" or "deny NAME") appears
// on some line, in rule order. A plain substring search: a rule named `read`
// also matches the header of a rule named `reader`.
std::vector<RuleLocation> find_rule_locations(std::string_view text);

// The rule named by the word at (line, character), `character` counting
// Unicode scalar values; nothing when there is no word or no such rule.
std::optional<RuleLocation> find_definition(std::string_view text, std::uint32_t line,
                                            std::uint32_t character);

}  // namespace lirn
