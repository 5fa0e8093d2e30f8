#include "lirn/ide/semantic_token_cache.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lirn/syntax/grammar/program.hpp"

namespace lirn {
namespace {

// Cut where the grammar's top-level items start, as the analysis cuts.
std::vector<TokenCut> item_cuts(std::string_view text) {
  const auto parsed = grammar::parse_grammar(text);
  std::vector<TokenCut> cuts;
  if (!parsed.program) return cuts;
  for (const auto& item : parsed.program->items) {
    cuts.push_back(TokenCut{item.span.start_byte, item.span.start_line - 1, item.span.start_column - 1});
  }
  return cuts;
}

// One cache through a session of revisions: every colouring equals the
// whole text's, whatever the cache kept from the revision before.
TEST(SemanticTokenCache, EveryRevisionColoursAsTheWholeText) {
  const std::vector<std::string> revisions = {
      "// é 日本 😀 before everything\nuse schema;\nallow a if principal.x == \"é\"; allow b;\n"
      "// between\ndeny c if x.y isInRange z;\ntest \"t\" { principal { x: 1, } expect allow }\n",
      // A rule typed in the middle: the items after it move down a line.
      "// é 日本 😀 before everything\nuse schema;\nallow a if principal.x == \"é\"; allow b;\n"
      "allow new if principal.n == \"😀\";\n// between\ndeny c if x.y isInRange z;\ntest \"t\" { principal { x: 1, } expect allow }\n",
      // Two items alike, and an item moved along its line.
      "allow b;\nallow b;   allow a if principal.x == \"é\";\ndeny c if x.y isInRange z;\n",
      // A string left open in one piece and closed in the next, then closed in its own.
      "allow b;\nallow a if x == \"open;\nallow c if y == \"b\";\n",
      "allow b;\nallow a if x == \"open\";\nallow c if y == \"b\";\n",
      "",
  };
  SemanticTokenCache cache;
  for (const auto& text : revisions) {
    SCOPED_TRACE(text);
    EXPECT_EQ(*cache.tokens(std::make_shared<const std::string>(text), item_cuts(text)), semantic_tokens(text));
  }
}

// A lexical error in one piece ends the colouring there, as it ends the
// whole text's.
TEST(SemanticTokenCache, ALexicalErrorEndsTheTokens) {
  const std::string text = "allow a;\nallow b = c;\nallow d;\n";
  const std::vector<TokenCut> cuts = {{9, 1, 0}, {22, 2, 0}};
  SemanticTokenCache cache;
  const auto shared = std::make_shared<const std::string>(text);
  EXPECT_EQ(*cache.tokens(shared, cuts), semantic_tokens(text));
  EXPECT_EQ(*cache.tokens(shared, cuts), semantic_tokens(text));
}

}  // namespace
}  // namespace lirn
