// Keyword help for Lirn files: the hover texts, the completion list and the
// word rule hover uses. Pure functions over static tables, thread-safe.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lirn/ide/types.hpp"

namespace lirn {

// LSP CompletionItemKind numbers used by the keyword list.
enum class CompletionItemKind { Variable = 6, Keyword = 14, Snippet = 15, Operator = 24 };

struct CompletionItem {
  std::string_view label;
  CompletionItemKind kind;
  std::string_view detail;
  // A snippet (LSP insertTextFormat 2) when present; otherwise the label is
  // inserted as it is.
  std::optional<std::string_view> insert_text;
};

// The Markdown text explaining `word`, matched exactly and case-sensitively.
std::optional<std::string_view> keyword_hover(std::string_view word);

// The fixed completion list, always in the same order.
const std::vector<CompletionItem>& keyword_completions();

struct KeywordHover {
  std::string_view markdown;
  Range range;  // byte columns
};

// The keyword under (or just before) the cursor and its explanation. Word
// characters are Unicode alphabetic or numeric characters; "_" is not one.
// `position.character` is a byte column; one inside a character means that
// character.
std::optional<KeywordHover> keyword_hover_at(std::string_view text, Position position);

}  // namespace lirn
