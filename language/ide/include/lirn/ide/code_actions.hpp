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

// One quick fix per W001 finding that can be located in the text, in
// finding order; none when the text does not parse.
std::vector<LspCodeAction> code_actions(std::string_view text);

}  // namespace lirn
