// The incremental extraction reuses the records of the items no edit
// touched; whatever it reuses, it must give what a full extraction of the
// new tree gives, spans included.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "lirn/syntax/grammar/program.hpp"

namespace lirn::grammar {
namespace {

struct Edit {
  std::size_t start;
  std::size_t end;
  std::string replacement;
};

TSPoint point_at(std::string_view text, std::size_t offset) {
  const std::string_view before = text.substr(0, offset);
  const auto row = static_cast<std::uint32_t>(std::count(before.begin(), before.end(), '\n'));
  const std::size_t line_start = row == 0 ? 0 : before.rfind('\n') + 1;
  return TSPoint{row, static_cast<std::uint32_t>(offset - line_start)};
}

// Applies the edit to the text, and records it as ts_tree_edit wants it.
TSInputEdit apply(std::string& text, const Edit& edit) {
  TSInputEdit out{};
  out.start_byte = static_cast<std::uint32_t>(edit.start);
  out.old_end_byte = static_cast<std::uint32_t>(edit.end);
  out.new_end_byte = static_cast<std::uint32_t>(edit.start + edit.replacement.size());
  out.start_point = point_at(text, edit.start);
  out.old_end_point = point_at(text, edit.end);
  text.replace(edit.start, edit.end - edit.start, edit.replacement);
  out.new_end_point = point_at(text, out.new_end_byte);
  return out;
}

std::vector<std::string> error_list(const GrammarParse& parse) {
  std::vector<std::string> out;
  for (const auto& e : parse.errors) {
    out.push_back(std::to_string(static_cast<int>(e.kind)) + e.node_kind + e.record + e.field + e.reason + "@" +
                  std::to_string(e.start_byte) + "-" + std::to_string(e.end_byte));
  }
  return out;
}

std::vector<std::string> rule_names(const GrammarParse& parse) {
  std::vector<std::string> out;
  if (!parse.program) return out;
  for (const auto& rule : parse.program->to_ast().rules) out.push_back(rule.name);
  return out;
}

constexpr std::string_view kText =
    "use schema;\n"
    "mod m { actor U { a String, }; };\n"
    "allow first if principal.a == \"é\"; allow same_line;\n"
    "// a comment between items\n"
    "deny second if forall t in resource.tags: t == \"日本\";\n"
    "test \"t\" { principal { a: \"😀\", } expect allow }\n"
    "deny chained if a == b == c;\n"  // refused by the records: the error must stay when the item is not edited
    "assert Unended if a == 1\n"  // its missing `;` too is reported by the records alone
    "allow grouped if (a) (b); allow after;\n"  // another, and an item after it on its line
    "allow last;\n";

TEST(IncrementalExtraction, EqualsAFullExtractionOfTheNewTree) {
  const std::size_t second = kText.find("deny");
  const std::size_t same_line = kText.find("allow same_line");
  struct Case {
    const char* what;
    std::vector<Edit> edits;
  };
  const std::vector<Case> cases = {
      {"a character typed inside a rule", {{second + 5, second + 5, "x"}}},
      {"a line inserted before the later items", {{second, second, "allow typed if principal.a == \"b\";\n"}}},
      {"an edit on the line of the item after it", {{same_line - 1, same_line - 1, "  "}}},
      {"a deletion across two items", {{kText.find("first"), second + 4, ""}}},
      {"a broken item", {{second, second, "allow ("}}},
      {"two edits, the second after the first", {{0, 0, "// top\n"}, {second + 20, second + 22, "\n\n"}}},
      {"everything removed", {{0, kText.size(), ""}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string text(kText);
    TSTree* old_tree = detail::parse_tree(tree_sitter_lirn(), text);
    GrammarParse previous = extract_grammar(text, old_tree);
    std::vector<TSInputEdit> edits;
    for (const auto& edit : c.edits) edits.push_back(apply(text, edit));
    for (const auto& edit : edits) ts_tree_edit(old_tree, &edit);
    TSTree* tree = detail::parse_tree(tree_sitter_lirn(), text, {old_tree, nullptr});
    const GrammarParse full = extract_grammar(text, tree);
    // Taken apart when nothing else holds the earlier records; copied from
    // (and left as they were) when something does.
    auto shared = std::make_shared<GrammarParse>(previous);
    const auto still_held = shared;
    const GrammarParse copied = extract_grammar(text, tree, RecordBase{old_tree, &edits, shared});
    shared.reset();
    ASSERT_EQ(still_held->program.has_value(), previous.program.has_value());
    if (previous.program) {
      EXPECT_EQ(spans_of(*still_held->program), spans_of(*previous.program));
    }
    const GrammarParse reused =
        extract_grammar(text, tree, RecordBase{old_tree, &edits, std::make_shared<GrammarParse>(std::move(previous))});
    for (const GrammarParse* each : {&reused, &copied}) {
      ASSERT_EQ(each->program.has_value(), full.program.has_value());
      EXPECT_EQ(error_list(*each), error_list(full));
      EXPECT_EQ(rule_names(*each), rule_names(full));
      if (full.program) {
        EXPECT_EQ(spans_of(*each->program), spans_of(*full.program));
      }
    }
    detail::delete_tree(tree);
    detail::delete_tree(old_tree);
  }
}

}  // namespace
}  // namespace lirn::grammar
