#include "lirn/ide/keywords.hpp"

#include <array>
#include <utility>

#include "lirn/text/lines.hpp"
#include "lirn/text/unicode.hpp"
#include "lirn/text/utf8.hpp"

namespace lirn {
namespace {

constexpr std::array<std::pair<std::string_view, std::string_view>, 18> kHoverTexts{{
    {"allow", "**allow** - Declares a rule that permits access when conditions match."},
    {"deny",
     "**deny** - Declares a rule that denies access when conditions match. Deny rules take "
     "precedence over allow rules."},
    {"if", "**if** - Introduces the condition clause of a rule."},
    {"and", "**and** - Logical AND operator. All conditions must be true."},
    {"or", "**or** - Logical OR operator. At least one condition must be true."},
    {"not", "**not** - Logical NOT operator. Negates the following condition."},
    {"in", "**in** - Membership operator. Checks if a pattern exists in a collection."},
    {"forall",
     "**forall** - Universal quantifier. Checks if all items in a collection match a "
     "condition."},
    {"exists",
     "**exists** - Existential quantifier. Checks if any item in a collection matches a "
     "condition. Supports variable binding: `exists x in path: condition[x]`."},
    {"true", "**true** - Boolean literal."},
    {"false", "**false** - Boolean literal."},
    {"null", "**null** - Null literal."},
    {"principal", "**principal** - The entity making the request (e.g., a user)."},
    {"action", "**action** - The operation being requested (e.g., \"read\", \"write\")."},
    {"resource", "**resource** - The target of the operation (e.g., a document, folder)."},
    {"context", "**context** - Request-time attributes (e.g., IP address, time, device)."},
    {"test",
     "**test** - Declares an inline test block. Tests are run with `lirn test` and shown live "
     "in the editor."},
    {"expect", "**expect** - Specifies the expected effect (`allow` or `deny`) for a test case."},
}};

std::string encode(const std::vector<char32_t>& chars, std::size_t begin, std::size_t end) {
  std::string out;
  for (std::size_t i = begin; i < end; ++i) append_utf8(out, chars[i]);
  return out;
}

}  // namespace

std::optional<std::string_view> keyword_hover(std::string_view word) {
  for (const auto& [keyword, text] : kHoverTexts) {
    if (keyword == word) return text;
  }
  return std::nullopt;
}

const std::vector<CompletionItem>& keyword_completions() {
  using K = CompletionItemKind;
  static const std::vector<CompletionItem> items{
      {"allow", K::Keyword, "Permit access rule", "allow ${1:rule_name} if\n    ${2:condition};"},
      {"deny", K::Keyword, "Deny access rule", "deny ${1:rule_name} if\n    ${2:condition};"},
      {"if", K::Keyword, "Condition clause", std::nullopt},
      {"and", K::Operator, "Logical AND", std::nullopt},
      {"or", K::Operator, "Logical OR", std::nullopt},
      {"not", K::Operator, "Logical NOT", std::nullopt},
      {"in", K::Operator, "Membership check", std::nullopt},
      {"forall", K::Keyword, "Universal quantifier",
       "forall ${1:x} in ${2:collection}: ${3:condition}"},
      {"exists", K::Keyword, "Existential quantifier",
       "exists ${1:x} in ${2:collection}: ${3:condition}"},
      {"principal", K::Variable, "Request principal", std::nullopt},
      {"action", K::Variable, "Request action", std::nullopt},
      {"resource", K::Variable, "Request resource", std::nullopt},
      {"context", K::Variable, "Request context", std::nullopt},
      {"test", K::Snippet, "Inline test block",
       "test \"${1:test name}\" {\n    ${2:input_json}\n    expect ${3|allow,deny|}\n}"},
  };
  return items;
}

std::optional<KeywordHover> keyword_hover_at(std::string_view text, Position position) {
  const auto lines = split_lines(text);
  if (position.line >= lines.size()) return std::nullopt;
  // Malformed bytes decode to U+FFFD, which is not a word character.
  const auto chars = decode_utf8_all(lines[position.line]);
  const std::size_t cursor = position.character;
  if (cursor >= chars.size()) return std::nullopt;

  std::size_t start = cursor;
  while (start > 0 && is_alphanumeric(chars[start - 1])) --start;
  std::size_t end = cursor;
  while (end < chars.size() && is_alphanumeric(chars[end])) ++end;

  const auto markdown = keyword_hover(encode(chars, start, end));
  if (!markdown) return std::nullopt;
  return KeywordHover{*markdown,
                      Range{{position.line, static_cast<std::uint32_t>(start)},
                            {position.line, static_cast<std::uint32_t>(end)}}};
}

}  // namespace lirn
