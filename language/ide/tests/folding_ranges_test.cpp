/*
 * Checks the folding ranges that a whole-document analysis reports, for each of the three
 * grammars, against ranges marked in the source. It also checks that no folds come without a
 * syntax tree. The marks become expected folds, sorted in the reported order. The reported byte
 * offsets are mapped back to byte-column positions, so both sides compare as lists of ranges with
 * a kind.
 */
#include "lirn/ide/folding_ranges.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "lirn/ide/document_analysis.hpp"
#include "lirn/testing/annotations.hpp"

namespace lirn {
namespace {

using test::Annotations;
using test::Column;

struct Fold {
  Range range;
  FoldKind kind;
  // Defaulted equality lets EXPECT_EQ compare whole vectors of folds.
  friend bool operator==(const Fold&, const Fold&) = default;
};

// Prints the kind, then start and end as line:column, so a failed comparison shows readable folds.
std::ostream& operator<<(std::ostream& out, const Fold& fold) {
  return out << (fold.kind == FoldKind::Comment ? "comment " : "block ") << fold.range.start.line << ':'
             << fold.range.start.character << '-' << fold.range.end.line << ':' << fold.range.end.character;
}

// Unnamed marked ranges are block folds, those named `c` comment folds; both
// hold exactly the folded text.
TEST(FoldingRanges, BlocksAndCommentRunsOfEachGrammar) {
  struct Case {
    const char* uri;
    const char* marked;
  };
  const Case cases[] = {
      {"file:///w/a.lirn", R"(// Library$c[[
// loans]]
mod lib {[[
  actor Member {[[
    id String]]
  }]]
}
allow one if principal.role == "a";
allow many if[[
    principal.role == "a" and
    action == "x";]]
assert staff if[[
    principal.role == "s";]]
test "t" {[[
  principal {[[
    role: "a"]]
  }
  expect {[[
    allow many]]
  }]]
}
// alone
allow s if principal.note == "x[[
// inside
// the string";]]
)"},
      {"file:///w/p.cedar", R"(// a$c[[
// b]]
permit ([[
  principal,
  action,
  resource
) when {[[
  principal.x == 1]]]]
};
forbid (principal, action, resource);
)"},
      // The entity and its record fold the same lines: one fold.
      {"file:///w/s.cedarschema", R"(namespace App {[[
  entity User {[[
    name: String,]]
  };]]
}
)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.marked);
    const Annotations source(c.marked);
    AnalysisInput input;
    input.uri = c.uri;
    input.text = std::make_shared<const std::string>(source.code());
    input.revision = 1;
    const auto analysis = analyse_document(std::move(input));
    std::vector<Fold> expected;
    for (const Range& range : source.ranges("", Column::Bytes)) expected.push_back({range, FoldKind::Block});
    for (const Range& range : source.ranges("c", Column::Bytes)) expected.push_back({range, FoldKind::Comment});
    // Sorts by start, and for equal starts puts the longer range first, so folds opening at one
    // point come outermost first. The reported folds must come in this same order for the vectors
    // to match.
    std::sort(expected.begin(), expected.end(), [](const Fold& a, const Fold& b) {
      return a.range.start != b.range.start ? a.range.start < b.range.start : b.range.end < a.range.end;
    });
    std::vector<Fold> actual;
    for (const auto& region : analysis->folding_ranges()) {
      // Region offsets are bytes. Converting them with byte columns matches the marked ranges,
      // which were read in bytes too.
      actual.push_back({{source.position_of(region.start, Column::Bytes), source.position_of(region.end, Column::Bytes)},
                        region.kind});
    }
    EXPECT_EQ(actual, expected);
  }
}

TEST(FoldingRanges, NothingWithoutATree) {
  // With a null tree there are no folds, even though the text holds a block.
  EXPECT_TRUE(folding_ranges(DocumentKind::Lirn, nullptr, "mod a {\n}\n").empty());
}

}  // namespace
}  // namespace lirn
