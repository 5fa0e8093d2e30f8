#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lirn/ide/cedar_semantic_tokens.hpp"

namespace lirn {
namespace {

constexpr std::uint32_t kKeyword = 0, kFunction = 1, kVariable = 2, kProperty = 3, kOperator = 4, kString = 5, kNumber = 6,
                        kComment = 7;

SemanticToken T(std::uint32_t type, std::uint32_t line, std::uint32_t start, std::uint32_t length) {
  return {type, line, start, length};
}

TEST(CedarSemanticTokens, ScanTable) {
  struct Case {
    std::string text;
    std::vector<SemanticToken> expected;
  };
  const Case cases[] = {
      {"", {}},
      {"when { principal.age >= 21 }",
       {T(kKeyword, 0, 0, 4), T(kVariable, 0, 7, 9), T(kProperty, 0, 17, 3), T(kOperator, 0, 21, 2),
        T(kNumber, 0, 24, 2)}},
      {"permit(principal, action, resource)\nunless { context.x is Y };",
       {T(kKeyword, 0, 0, 6), T(kVariable, 0, 7, 9), T(kVariable, 0, 18, 6), T(kVariable, 0, 26, 8),
        T(kKeyword, 1, 0, 6), T(kVariable, 1, 9, 7), T(kProperty, 1, 17, 1), T(kKeyword, 1, 19, 2),
        T(kProperty, 1, 22, 1)}},
      // Every two-character operator; single ones (`<`, `-`, `!`, `.`) give none.
      {"a==b!=c<=d>=e&&f||g::h <i -j !k", {T(kProperty, 0, 0, 1),  T(kOperator, 0, 1, 2),  T(kProperty, 0, 3, 1),
                                           T(kOperator, 0, 4, 2),  T(kProperty, 0, 6, 1),  T(kOperator, 0, 7, 2),
                                           T(kProperty, 0, 9, 1),  T(kOperator, 0, 10, 2), T(kProperty, 0, 12, 1),
                                           T(kOperator, 0, 13, 2), T(kProperty, 0, 15, 1), T(kOperator, 0, 16, 2),
                                           T(kProperty, 0, 18, 1), T(kOperator, 0, 19, 2), T(kProperty, 0, 21, 1),
                                           T(kProperty, 0, 24, 1), T(kProperty, 0, 27, 1), T(kProperty, 0, 30, 1)}},
      // After `.` any word is an attribute; after `?` a slot.
      {"principal.when == ?resource", {T(kVariable, 0, 0, 9), T(kProperty, 0, 10, 4), T(kOperator, 0, 15, 2),
                                       T(kVariable, 0, 19, 8)}},
      // A called name is a function, a method after `.` too; `is` takes a type.
      {"ip(\"1\").isInRange (x) && principal is User",
       {T(kFunction, 0, 0, 2), T(kString, 0, 3, 3), T(kFunction, 0, 8, 9), T(kProperty, 0, 19, 1),
        T(kOperator, 0, 22, 2), T(kVariable, 0, 25, 9), T(kKeyword, 0, 35, 2), T(kProperty, 0, 38, 4)}},
      // Keywords only as whole words; digits after letters stay in the word.
      {"permits x1 12ab", {T(kProperty, 0, 0, 7), T(kProperty, 0, 8, 2), T(kNumber, 0, 11, 2), T(kProperty, 0, 13, 2)}},
      // A string keeps escaped quotes and may span lines; the column goes on
      // from the bytes after the last line feed inside it.
      {"\"a\\\"b\" x", {T(kString, 0, 0, 6), T(kProperty, 0, 7, 1)}},
      {"\"a\nbc\" x", {T(kString, 0, 0, 6), T(kProperty, 1, 4, 1)}},
      {"x \"open", {T(kProperty, 0, 0, 1), T(kString, 0, 2, 5)}},
      {"\"ends in backslash\\", {T(kString, 0, 0, 19)}},
      // Comments run to the line feed; a lone slash is no token.
      {"// note when\nx / y", {T(kComment, 0, 0, 12), T(kProperty, 1, 0, 1), T(kProperty, 1, 4, 1)}},
      {"x // tail", {T(kProperty, 0, 0, 1), T(kComment, 0, 2, 7)}},
      // Columns count bytes: a two-byte character moves the column by two and
      // does not stop the scan.
      {"\xC3\xA9 x", {T(kProperty, 0, 3, 1)}},
      {"a\r\nb", {T(kProperty, 0, 0, 1), T(kProperty, 1, 0, 1)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(cedar_semantic_tokens(c.text), c.expected);
  }
}

}  // namespace
}  // namespace lirn
