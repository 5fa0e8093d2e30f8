// Quick fixes of a Lirn file: for each W001 finding, an edit that puts a
// `has` guard in front of the reported `forall`. Editor-neutral records;
// the server maps them to the protocol. Pure functions, thread-safe.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lirn/syntax/grammar/program.hpp"

namespace lirn {

// An edit within one line: `offset` is the byte offset into the text where
// the edit starts (an insertion: nothing is replaced), and line and columns
// give the same place as a line and byte columns.
struct LspTextEdit {
  std::string new_text;
  std::uint32_t line = 0;
  std::uint32_t start_col = 0;
  std::uint32_t end_col = 0;
  std::size_t offset = 0;
  friend bool operator==(const LspTextEdit&, const LspTextEdit&) = default;
};

struct LspCodeAction {
  std::string title;
  std::string kind;  // "quickfix"
  std::vector<LspTextEdit> edits;
  std::optional<std::string> diagnostic_code;  // code of the diagnostic it fixes
  friend bool operator==(const LspCodeAction&, const LspCodeAction&) = default;
};

// One quick fix per W001 finding of a parse of `text`, in finding order,
// each inserted at its own `forall`; none when the text has syntax errors
// (the finding is then not reported either).
std::vector<LspCodeAction> code_actions(const grammar::GrammarParse& parse, std::string_view text);

// Parses `text` and gives its quick fixes.
std::vector<LspCodeAction> code_actions(std::string_view text);

}  // namespace lirn
