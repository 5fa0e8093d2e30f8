/*
 * Checks that semantic_tokens turns Lirn source into (type, line, start, length) tokens in source
 * order, and that encode_semantic_tokens packs each token as five numbers: line delta, start
 * delta, length, type and a zero. The cases cover which lexical kinds get a token and of which
 * type, starts and lengths counted in bytes, comparison words coloured by what precedes them, and
 * a lexical error cutting the list short.
 */
#include "lirn/ide/semantic_tokens.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace lirn {

// Lets gtest print a failing token readably. It sits in lirn itself, outside the unnamed
// namespace, so argument-dependent lookup finds it.
void PrintTo(const SemanticToken& t, std::ostream* os) {
  *os << "{type " << t.token_type << " at " << t.line << ":" << t.start << " len " << t.length << "}";
}

namespace {

// Type numbers the tokens carry. The encoder copies them unchanged into each token's fourth field.
constexpr std::uint32_t kKeyword = 0, kVariable = 2, kProperty = 3, kOperator = 4, kString = 5, kNumber = 6,
                        kComment = 7;

TEST(SemanticTokens, WorkedExampleAndItsEncoding) {
  const auto tokens = semantic_tokens(R"(allow r if principal.role == "x";)");
  const std::vector<SemanticToken> expected = {
      {kKeyword, 0, 0, 5},  {kProperty, 0, 6, 1},  {kKeyword, 0, 8, 2}, {kVariable, 0, 11, 9},
      {kProperty, 0, 21, 4}, {kOperator, 0, 26, 2}, {kString, 0, 29, 3},
  };
  EXPECT_EQ(tokens, expected);
  EXPECT_EQ(encode_semantic_tokens(tokens),
            (std::vector<std::uint32_t>{0, 0, 5, 0, 0, 0, 6, 1, 3, 0, 0, 2, 2, 0, 0, 0, 3, 9, 2, 0,
                                        0, 10, 4, 3, 0, 0, 5, 2, 4, 0, 0, 3, 3, 5, 0}));
}

TEST(SemanticTokens, TypesPositionsAndLengths) {
  struct Case {
    std::string_view text;
    std::vector<SemanticToken> tokens;
  };
  // Worked lengths: `//   padded   ` gives 11, which is two slashes, three spaces and six letters.
  // `é` alone is two bytes, so the `x` after it starts at 3.
  const Case cases[] = {
      {"", {}},
      // Uncoloured kinds leave no token.
      {"has like abstract . , : ; | ? ( ) { } [ ] _", {}},
      {"actor resource action context principal Set",
       {{kVariable, 0, 0, 5}, {kVariable, 0, 6, 8}, {kVariable, 0, 15, 6}, {kVariable, 0, 22, 7},
        {kVariable, 0, 30, 9}, {kProperty, 0, 40, 3}}},
      {"< > <= != true null on",
       {{kOperator, 0, 0, 1}, {kOperator, 0, 2, 1}, {kOperator, 0, 4, 2}, {kOperator, 0, 7, 2},
        {kKeyword, 0, 10, 4}, {kKeyword, 0, 15, 4}, {kKeyword, 0, 20, 2}}},
      // A token covers its source text, however it displays; a comment
      // without its trailing white space.
      {"1.50 7.0 -2", {{kNumber, 0, 0, 4}, {kNumber, 0, 5, 3}, {kNumber, 0, 9, 2}}},
      {R"("a\tb" "é")", {{kString, 0, 0, 6}, {kString, 0, 7, 4}}},
      {"//x\n// hi there\n//   padded   ", {{kComment, 0, 0, 3}, {kComment, 1, 0, 11}, {kComment, 2, 0, 11}}},
      // Starts and lengths count bytes.
      {"é x", {{kProperty, 0, 0, 2}, {kProperty, 0, 3, 1}}},
      {"\"é\" x", {{kString, 0, 0, 4}, {kProperty, 0, 5, 1}}},
      {"a\r\nb", {{kProperty, 0, 0, 1}, {kProperty, 1, 0, 1}}},
      // A comparison word is an operator after a path, a name elsewhere.
      {"a[0] isInRange lessThan x.y isLoopback _",
       {{kProperty, 0, 0, 1}, {kNumber, 0, 2, 1}, {kOperator, 0, 5, 9}, {kOperator, 0, 15, 8},
        {kProperty, 0, 24, 1}, {kProperty, 0, 26, 1}, {kOperator, 0, 28, 10}}},
      {"if lessThan", {{kKeyword, 0, 0, 2}, {kProperty, 0, 3, 8}}},
      // A lexical error ends the list; the tokens before it stay.
      {"allow x = y", {{kKeyword, 0, 0, 5}, {kProperty, 0, 6, 1}}},
      {"deny \"open", {{kKeyword, 0, 0, 4}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text));
    EXPECT_EQ(semantic_tokens(c.text), c.tokens);
  }
}

TEST(SemanticTokens, DeltaStartRestartsOnANewLine) {
  const std::vector<SemanticToken> tokens = {
      {kKeyword, 0, 4, 5}, {kProperty, 0, 10, 1}, {kProperty, 2, 3, 2}, {kProperty, 2, 7, 1}};
  EXPECT_EQ(encode_semantic_tokens(tokens),
            (std::vector<std::uint32_t>{0, 4, 5, 0, 0, 0, 6, 1, 3, 0, 2, 3, 2, 3, 0, 0, 4, 1, 3, 0}));
  EXPECT_TRUE(encode_semantic_tokens({}).empty());
}

}  // namespace
}  // namespace lirn
