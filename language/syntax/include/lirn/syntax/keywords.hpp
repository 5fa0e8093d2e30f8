// The reserved words of Lirn and its comparison words as tables (from
// keywords.def), for every part that needs to know them. Pure, constant data; thread-safe.
#pragma once

#include <algorithm>
#include <array>
#include <optional>
#include <string_view>

#include "lirn/syntax/ast.hpp"
#include "lirn/syntax/lexer.hpp"

namespace lirn {

// How the editor colours a keyword.
enum class KeywordHighlight { Keyword, Variable, None };

struct Keyword {
  std::string_view word;
  TokenKind kind;
  std::string_view kind_name;  // the enumerator's name: "Allow"
  KeywordHighlight highlight;
};

inline constexpr Keyword kKeywords[] = {
#define LIRN_KEYWORD(word, kind, highlight) \
  {#word, TokenKind::kind, #kind, KeywordHighlight::highlight},
#include "lirn/syntax/keywords.def"
};

// A comparison operator written as a word. The word is an operator only
// right after a path; anywhere else it is an ordinary name.
struct OperatorWord {
  std::string_view word;
  CompareOpAst op;
  std::string_view summary;  // one line for hover and completion
};

inline constexpr OperatorWord kOperatorWords[] = {
#define LIRN_OPERATOR_WORD(word, op, summary) {#word, CompareOpAst::op, summary},
#include "lirn/syntax/keywords.def"
};

// The operator word spelled exactly `word`, if any.
constexpr const OperatorWord* find_operator_word(std::string_view word) {
  const auto it = std::find_if(std::begin(kOperatorWords), std::end(kOperatorWords),
                               [&](const OperatorWord& w) { return w.word == word; });
  return it == std::end(kOperatorWords) ? nullptr : it;
}

// The keyword spelled exactly `word` (case-sensitive), if any.
constexpr const Keyword* find_keyword(std::string_view word) {
  const auto it = std::find_if(std::begin(kKeywords), std::end(kKeywords),
                               [&](const Keyword& k) { return k.word == word; });
  return it == std::end(kKeywords) ? nullptr : it;
}

// The keyword of a keyword kind; none for any other kind.
constexpr const Keyword* find_keyword(TokenKind kind) {
  const auto it = std::find_if(std::begin(kKeywords), std::end(kKeywords),
                               [&](const Keyword& k) { return k.kind == kind; });
  return it == std::end(kKeywords) ? nullptr : it;
}

// The spelling of a keyword kind ("allow" for TokenKind::Allow).
// (A loop rather than find_keyword: GCC's UndefinedBehaviorSanitizer makes a
// pointer's null test non-constant, and tables are built from this.)
constexpr std::string_view keyword_text(TokenKind kind) {
  for (const Keyword& keyword : kKeywords) {
    if (keyword.kind == kind) return keyword.word;
  }
  return {};
}

}  // namespace lirn
