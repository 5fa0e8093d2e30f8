/*
 * Tests the delta edits sent for semantic tokens and the per-document store of sent results.
 * token_data_edit keeps the common beginning and common end of two number arrays and replaces what
 * lies between with one edit, and colouring_edit must give that same edit straight from token
 * lists. SemanticTokenResults hands out a new id for each remembered result and answers a lookup
 * only for a document's latest id.
 */
#include "semantic_token_results.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lirn::server {
namespace {

// Applies an edit the way a client would, erasing delete_count numbers at start and inserting the
// new data there, so each case also proves the edit turns before into after.
TokenData applied(TokenData data, const TokenDataEdit& edit) {
  data.erase(data.begin() + static_cast<std::ptrdiff_t>(edit.start),
             data.begin() + static_cast<std::ptrdiff_t>(edit.start + edit.delete_count));
  data.insert(data.begin() + static_cast<std::ptrdiff_t>(edit.start), edit.data.begin(), edit.data.end());
  return data;
}

TEST(SemanticTokenResults, TheEditSpansWhatLiesBetweenTheCommonEnds) {
  struct Case {
    const char* label;
    TokenData before;
    TokenData after;
    TokenDataEdit edit;
  };
  // An edit is {start, delete_count, data}. For {1,2,3,4,5} to {1,2,9,4,5} the common beginning
  // and end are 2 numbers each, so 1 number at index 2 is replaced by {9}.
  const std::vector<Case> cases = {
      {"equal", {1, 2, 3}, {1, 2, 3}, {3, 0, {}}},
      {"both empty", {}, {}, {0, 0, {}}},
      {"from nothing", {}, {4, 5}, {0, 0, {4, 5}}},
      {"to nothing", {4, 5}, {}, {0, 2, {}}},
      {"a change in the middle", {1, 2, 3, 4, 5}, {1, 2, 9, 4, 5}, {2, 1, {9}}},
      {"an insertion", {1, 2, 4, 5}, {1, 2, 3, 4, 5}, {2, 0, {3}}},
      {"a removal at the end", {1, 2, 3}, {1, 2}, {2, 1, {}}},
      // The common end is not counted twice where it overlaps the common beginning.
      {"repeated numbers", {7, 7, 7}, {7, 7}, {2, 1, {}}},
      {"repeated numbers grown", {7, 7}, {7, 7, 7, 7}, {2, 0, {7, 7}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const TokenDataEdit edit = token_data_edit(c.before, c.after);
    EXPECT_EQ(edit, c.edit);
    EXPECT_EQ(applied(c.before, edit), c.after);
  }
}

// The server compares colourings token by token, then number by number in
// place; the edit is the one between their data arrays.
TEST(SemanticTokenResults, TheEditOfTwoColouringsIsTheEditOfTheirArrays) {
  const std::vector<std::string> texts = {
      "allow a if x.y == 1;\ndeny b;\n// é\nallow c;\n",
      "allow a if x.y == 1;\ndeny b if z;\n\n// é\nallow c;\n",  // a token added, a line inserted
      "allow a if x.y == 1;\ndeny  b if z;\n\n// é\nallow c;\n",  // a token moved along its line
      "allow a if x.y == 1;\n",
      "",
      "deny b;\ndeny b;\ndeny b;\n",
      "deny b;\ndeny b;\n",  // the common ends overlap
  };
  for (const auto& from : texts) {
    for (const auto& to : texts) {
      SCOPED_TRACE(from + " -> " + to);
      const auto before = semantic_tokens(from);
      const auto after = semantic_tokens(to);
      // Every pair of texts, including each text with itself and the empty text, must give the
      // same edit by either route.
      EXPECT_EQ(colouring_edit(before, after),
                token_data_edit(encode_semantic_tokens(before), encode_semantic_tokens(after)));
    }
  }
}

TEST(SemanticTokenResults, OnlyTheLastResultOfADocumentIsKept) {
  SemanticTokenResults results;
  const SemanticToken one{1, 0, 0, 1};
  const SemanticToken two{2, 0, 0, 1};
  const std::string first = results.remember("file:///a.lirn", std::make_shared<const std::vector<SemanticToken>>(1, one));
  const std::string second = results.remember("file:///a.lirn", std::make_shared<const std::vector<SemanticToken>>(1, two));
  EXPECT_NE(first, second);
  // Remembering a second result for the same URI makes the first id unknown.
  EXPECT_EQ(results.sent("file:///a.lirn", first), nullptr);
  ASSERT_NE(results.sent("file:///a.lirn", second), nullptr);
  EXPECT_EQ(*results.sent("file:///a.lirn", second), std::vector<SemanticToken>{two});
  // Ids are looked up per document, so the latest id under another URI finds nothing.
  EXPECT_EQ(results.sent("file:///b.lirn", second), nullptr);
  // After forget even the document's latest id no longer matches.
  results.forget("file:///a.lirn");
  EXPECT_EQ(results.sent("file:///a.lirn", second), nullptr);
}

}  // namespace
}  // namespace lirn::server
