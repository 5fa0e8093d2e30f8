/*
 * Answers editor hover and completion requests for the language's keywords and request names.
 * Hover text comes first from a fixed table, then from the comparison words of `kOperatorWords`,
 * whose texts are built once from their summaries and kept in the same order as that array.
 * `keyword_hover_at` finds the word under a cursor in a document and looks it up through
 * `keyword_hover`. The completion list is likewise built once: fixed entries first, then one entry
 * per operator word.
 */
#include "lirn/ide/keywords.hpp"

#include <array>
#include <utility>

#include "lirn/syntax/keywords.hpp"
#include "lirn/text/lines.hpp"
#include "lirn/text/positions.hpp"
#include "lirn/text/unicode.hpp"
#include "lirn/text/utf8.hpp"

namespace lirn {
namespace {

// Keywords are spelled by the keyword table; "principal" and "context" are
// names of the request, not keywords.
constexpr std::array<std::pair<std::string_view, std::string_view>, 18> kHoverTexts{{
    {keyword_text(TokenKind::Allow),
     "**allow** - Declares a rule that permits access when conditions match."},
    {keyword_text(TokenKind::Deny),
     "**deny** - Declares a rule that denies access when conditions match. Deny rules take "
     "precedence over allow rules."},
    {keyword_text(TokenKind::If), "**if** - Introduces the condition clause of a rule."},
    {keyword_text(TokenKind::And), "**and** - Logical AND operator. All conditions must be true."},
    {keyword_text(TokenKind::Or),
     "**or** - Logical OR operator. At least one condition must be true."},
    {keyword_text(TokenKind::Not),
     "**not** - Logical NOT operator. Negates the following condition."},
    {keyword_text(TokenKind::In),
     "**in** - Membership operator. Checks if a pattern exists in a collection."},
    {keyword_text(TokenKind::Forall),
     "**forall** - Universal quantifier. Checks if all items in a collection match a "
     "condition."},
    {keyword_text(TokenKind::Exists),
     "**exists** - Existential quantifier. Checks if any item in a collection matches a "
     "condition. Supports variable binding: `exists x in path: condition[x]`."},
    {keyword_text(TokenKind::True), "**true** - Boolean literal."},
    {keyword_text(TokenKind::False), "**false** - Boolean literal."},
    {keyword_text(TokenKind::Null), "**null** - Null literal."},
    {"principal", "**principal** - The entity making the request (e.g., a user)."},
    {keyword_text(TokenKind::Action),
     "**action** - The operation being requested (e.g., \"read\", \"write\")."},
    {keyword_text(TokenKind::Resource),
     "**resource** - The target of the operation (e.g., a document, folder)."},
    {"context", "**context** - Request-time attributes (e.g., IP address, time, device)."},
    {keyword_text(TokenKind::Test),
     "**test** - Declares an inline test block. Tests are run with `lirn test` and shown live "
     "in the editor."},
    {keyword_text(TokenKind::Expect),
     "**expect** - Specifies the expected effect (`allow` or `deny`) for a test case."},
}};

// The comparison words explained from their one-line summaries in the
// keyword table; built once, read-only afterwards.
const std::vector<std::string>& operator_word_hovers() {
  // A function-local static is initialised once, on first use, and C++ guarantees that this is
  // thread-safe; `keyword_hover` depends on entry i here matching `kOperatorWords[i]`.
  static const std::vector<std::string> texts = [] {
    std::vector<std::string> out;
    for (const OperatorWord& word : kOperatorWords) {
      // A word `w` with summary `s` becomes "**w** - Comparison operator, written between a path
      // and a pattern: s.".
      out.push_back("**" + std::string(word.word) + "** - Comparison operator, written between a path and a pattern: " +
                    std::string(word.summary) + ".");
    }
    return out;
  }();
  return texts;
}

}  // namespace

// Both lookups are linear scans over small fixed sets, and the hover table is searched before the
// operator words, so a word found in the table never reaches the second loop.
std::optional<std::string_view> keyword_hover(std::string_view word) {
  for (const auto& [keyword, text] : kHoverTexts) {
    if (keyword == word) return text;
  }
  // The index is shared between `kOperatorWords` and the built texts, so a match at position i
  // returns the i-th text.
  for (std::size_t i = 0; i < std::size(kOperatorWords); ++i) {
    if (kOperatorWords[i].word == word) return operator_word_hovers()[i];
  }
  return std::nullopt;
}

const std::vector<CompletionItem>& keyword_completions() {
  using K = CompletionItemKind;
  // Built on first call and returned by reference afterwards, so each caller sees the same vector.
  static const std::vector<CompletionItem> items = [] {
    std::vector<CompletionItem> out{
      {keyword_text(TokenKind::Allow), K::Keyword, "Permit access rule",
       "allow ${1:rule_name} if\n    ${2:condition};"},
      {keyword_text(TokenKind::Deny), K::Keyword, "Deny access rule",
       "deny ${1:rule_name} if\n    ${2:condition};"},
      {keyword_text(TokenKind::If), K::Keyword, "Condition clause", std::nullopt},
      {keyword_text(TokenKind::And), K::Operator, "Logical AND", std::nullopt},
      {keyword_text(TokenKind::Or), K::Operator, "Logical OR", std::nullopt},
      {keyword_text(TokenKind::Not), K::Operator, "Logical NOT", std::nullopt},
      {keyword_text(TokenKind::In), K::Operator, "Membership check", std::nullopt},
      {keyword_text(TokenKind::Forall), K::Keyword, "Universal quantifier",
       "forall ${1:x} in ${2:collection}: ${3:condition}"},
      {keyword_text(TokenKind::Exists), K::Keyword, "Existential quantifier",
       "exists ${1:x} in ${2:collection}: ${3:condition}"},
      {"principal", K::Variable, "Request principal", std::nullopt},
      {keyword_text(TokenKind::Action), K::Variable, "Request action", std::nullopt},
      {keyword_text(TokenKind::Resource), K::Variable, "Request resource", std::nullopt},
      {"context", K::Variable, "Request context", std::nullopt},
      {keyword_text(TokenKind::Test), K::Snippet, "Inline test block",
       "test \"${1:test name}\" {\n    ${2:input_json}\n    expect ${3|allow,deny|}\n}"},
    };
    // Operator words carry their summary as the detail text and have no snippet, like the plain
    // operators above.
    for (const OperatorWord& word : kOperatorWords) out.push_back({word.word, K::Operator, word.summary, std::nullopt});
    return out;
  }();
  return items;
}

// Gives nothing when the line is past the text, when the cursor is at or past the line's last
// character, or when the word found there has no hover text.
std::optional<KeywordHover> keyword_hover_at(std::string_view text, Position position) {
  const auto lines = split_lines(text);
  if (position.line >= lines.size()) return std::nullopt;
  const std::string_view line = lines[position.line];
  // Malformed bytes decode to U+FFFD, which is not a word character.
  const auto chars = decode_line(line);
  // The cursor position is turned into an index into the decoded characters, so expansion below
  // works on whole characters and never splits a multi-byte sequence.
  const std::size_t cursor = char_index_at(chars, line.size(), position.character);
  // A cursor past the last character gets nothing, even when it directly follows a word.
  if (cursor >= chars.size()) return std::nullopt;

  // The word is grown left and right from the cursor over alphanumerics. For example, in "allow r"
  // with the cursor on the space at index 5, start moves back to 0 and end stays at 5, giving
  // "allow", so a cursor just after a word still finds it.
  std::size_t start = cursor;
  while (start > 0 && is_alphanumeric(chars[start - 1].value)) --start;
  std::size_t end = cursor;
  while (end < chars.size() && is_alphanumeric(chars[end].value)) ++end;

  const std::size_t start_byte = chars[start].start;
  // When the word reaches the line's end, no character follows it, so the line's byte size closes
  // the span.
  const std::size_t end_byte = end < chars.size() ? chars[end].start : line.size();
  const auto markdown = keyword_hover(line.substr(start_byte, end_byte - start_byte));
  if (!markdown) return std::nullopt;
  // The range covers the word's bytes on the cursor's line, from its first byte to just past its
  // last.
  return KeywordHover{*markdown,
                      Range{{position.line, static_cast<std::uint32_t>(start_byte)},
                            {position.line, static_cast<std::uint32_t>(end_byte)}}};
}

}  // namespace lirn
