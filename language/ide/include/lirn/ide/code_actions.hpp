// Quick fixes of a Lirn file: for each W001 finding, an edit that puts a
// `has` guard in front of the reported `forall`. Editor-neutral records;
// the server maps them to the protocol. Pure functions, thread-safe.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lirn {

// An edit within one line: columns are byte offsets within that line.
struct LspTextEdit {
  std::string new_text;
  std::uint32_t line = 0;
  std::uint32_t start_col = 0;
  std::uint32_t end_col = 0;
  friend bool operator==(const LspTextEdit&, const LspTextEdit&) = default;
};

struct LspCodeAction {
  std::string title;
  std::string kind;  // "quickfix"
  std::vector<LspTextEdit> edits;
  std::optional<std::string> diagnostic_code;  // code of the diagnostic it fixes
  friend bool operator==(const LspCodeAction&, const LspCodeAction&) = default;
};

// Where a reported `forall` is: line index and the byte range of the word.
struct ForallLocation {
  std::uint32_t line = 0;
  std::uint32_t start = 0;
  std::uint32_t end = 0;
  friend bool operator==(const ForallLocation&, const ForallLocation&) = default;
};

// The first "forall" on a line that also holds `path_text`, searching from
// the header line of rule `rule_name` ("allow NAME" or "deny NAME") onwards.
std::optional<ForallLocation> find_forall_in_rule(const std::vector<std::string_view>& lines,
                                                  std::string_view rule_name, std::string_view path_text);

// One quick fix per W001 finding that can be located in the text, in
// finding order; none when the text does not parse.
std::vector<LspCodeAction> code_actions(std::string_view text);

}  // namespace lirn
