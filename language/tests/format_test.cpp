// The formatter: canonical layout, comments kept, refusal of broken files,
// and the stability and token-preservation properties over fixture files.
#include "lirn/format.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "lirn/grammar/program.hpp"

namespace lirn {
namespace {

// Each case checks the exact canonical text, then checks that formatting that text again changes
// nothing. value_or turns a refusal into "<error>", so a refusal fails the comparison instead of
// throwing.
TEST(Format, Layout) {
  struct Case {
    std::string_view source;
    std::string_view expected;
  };
  // A rule with a condition breaks after "if" and puts each and/or operand on its own indented
  // line. Whole-number floats print as integers (1.0 becomes 1), and a comment trailing code moves
  // onto its own line above that code.
  const Case cases[] = {
      {"allow everyone;", "allow everyone;\n"},
      {"deny   r   if x==1;", "deny r if\n    x == 1;\n"},
      {"allow r if a == 1 and b == 2 or c == 3;",
       "allow r if\n    a == 1 and\n    b == 2 or\n    c == 3;\n"},
      {"allow r if forall x in p: x == 1.0 or not (y != 1.5);",
       "allow r if\n    forall x in p: x == 1 or\n        not (y != 1.5);\n"},
      {"allow r if \"a\" in p.r[0][k] and q is User and q has email and z;",
       "allow r if\n    \"a\" in p.r[0][k] and\n    q is User and\n    q has email and\n    z;\n"},
      {"allow r if x == {a: [], b: {}, c: [1, _, null, true, false, -2.5, 1e999]};",
       "allow r if\n    x == { a: [], b: {}, c: [1, _, null, true, false, -2.5, 1e999] };\n"},
      {"allow a;\n\n\n\nimport   \"x.lirn\" ;deny b;",
       "allow a;\n\nimport \"x.lirn\";\n\ndeny b;\n"},
      {"test \"t\" { principal { id: \"a\", n: 2.0, ok: true, } expect { allow r, deny s, } expect deny }",
       "test \"t\" {\n    principal {\n        id: \"a\",\n        n: 2,\n        ok: true,\n    }\n"
       "    expect {\n        allow r,\n        deny s,\n    }\n    expect deny\n}\n"},
      // Schema blocks and asserts are copied as written, comments included.
      {"allow a;\nmod m {\n  // inside\n  actor  U { };\n};\nassert  x if y; // why\n",
       "allow a;\n\nmod m {\n  // inside\n  actor  U { };\n};\n\n// why\nassert  x if y;\n"},
      // Comments: header, above an item, after code, inside a test, at the end.
      {"// head\n\nallow a;\n// about b\n\ndeny b; // trailing\ntest \"t\" {\n  // inside\n  expect allow\n}\n// end\n",
       "// head\n\nallow a;\n\n// about b\n// trailing\ndeny b;\n\n// inside\ntest \"t\" {\n    expect allow\n}\n\n// end\n"},
      {"// only a comment", "// only a comment\n"},
      {"", ""},
      {"use schema;\nallow   r;", "use schema;\nallow   r;\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    const auto formatted = format_source(c.source);
    ASSERT_TRUE(formatted.has_value()) << formatted.error();
    EXPECT_EQ(*formatted, c.expected);
    EXPECT_EQ(format_source(*formatted).value_or("<error>"), *formatted);
  }
}

// Each unparsable source is refused with one fixed message rather than partly formatted.
TEST(Format, RefusesFilesWithSyntaxErrors) {
  for (const std::string_view source : {"allow r if a ==;", "allow r", "allow r; } junk {"}) {
    SCOPED_TRACE(source);
    const auto formatted = format_source(source);
    ASSERT_FALSE(formatted.has_value());
    EXPECT_EQ(formatted.error(), "Cannot format: file has syntax errors");
  }
}

TEST(Format, SchemaBlockLines) {
  const std::string_view text =
      "allow a;\nmod m {\n  actor U {\n  };\n};\nassert x if y;\nuse schema;\nmod n { };\nallow b;\n";
  // Only the first and last lines, both rules, are outside; every line between counts as inside,
  // including the assert, `use schema` and the one-line mod.
  const bool expected[] = {false, true, true, true, true, true, true, true, false};
  for (std::size_t line = 0; line < std::size(expected); ++line) {
    SCOPED_TRACE(line);
    EXPECT_EQ(is_inside_schema_block(text, line), expected[line]);
  }
}

TEST(Format, CommentScanSkipsStrings) {
  const auto comments = source_comments("allow r if x == \"a // b\nc\"; // real\n  // own\n");
  ASSERT_EQ(comments.size(), 2u);
  EXPECT_EQ(comments[0].text, "// real");
  EXPECT_EQ(comments[0].line, 1u);
  EXPECT_FALSE(comments[0].own_line);
  EXPECT_EQ(comments[1].text, "// own");
  EXPECT_TRUE(comments[1].own_line);
}

// Leaf tokens of a clean grammar parse, numbers compared by value, plus the
// comments in order: what formatting must never change.
std::vector<std::string> token_sequence(std::string_view text) {
  std::vector<std::string> out;
  // Parses with the tree-sitter grammar and keeps only childless nodes as tokens.
  TSParser* parser = ts_parser_new();
  ts_parser_set_language(parser, tree_sitter_lirn());
  TSTree* tree = ts_parser_parse_string(parser, nullptr, text.data(), static_cast<std::uint32_t>(text.size()));
  TSTreeCursor cursor = ts_tree_cursor_new(ts_tree_root_node(tree));
  bool done = false;
  while (!done) {
    const TSNode node = ts_tree_cursor_current_node(&cursor);
    if (ts_node_child_count(node) == 0) {
      std::string token(text.substr(ts_node_start_byte(node), ts_node_end_byte(node) - ts_node_start_byte(node)));
      // Numbers go through stod and to_string so that different spellings of one value compare
      // equal; "1.0" and "1" both become "1.000000".
      if (std::string_view(ts_node_type(node)) == "LirnNumber") token = std::to_string(std::stod(token));
      out.push_back(token);
    }
    // Preorder walk: descend first, else step to the next sibling; otherwise climb until an
    // ancestor has a next sibling, and stop once the climb passes the root.
    if (ts_tree_cursor_goto_first_child(&cursor) || ts_tree_cursor_goto_next_sibling(&cursor)) continue;
    while (true) {
      if (!ts_tree_cursor_goto_parent(&cursor)) {
        done = true;
        break;
      }
      if (ts_tree_cursor_goto_next_sibling(&cursor)) break;
    }
  }
  ts_tree_cursor_delete(&cursor);
  ts_tree_delete(tree);
  ts_parser_delete(parser);
  // Comments are appended after all tokens, so their text and order are checked even though the
  // formatter moves them.
  for (const auto& comment : source_comments(text)) out.push_back(comment.text);
  return out;
}

TEST(Format, FixturesAreStableAndKeepTokens) {
  const std::filesystem::path root(LIRN_SOURCE_DIR);
  int checked = 0;
  // Checks every .lirn file under both trees; a missing directory is skipped.
  for (const auto& dir : {root / "examples", root / "fuzz" / "corpus" / "parse_diagnostics_fuzzer"}) {
    if (!std::filesystem::is_directory(dir)) continue;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir)) {
      if (entry.path().extension() != ".lirn") continue;
      SCOPED_TRACE(entry.path().string());
      std::ifstream in(entry.path(), std::ios::binary);
      std::stringstream buffer;
      buffer << in.rdbuf();
      const std::string text = buffer.str();
      const auto formatted = format_source(text);
      if (!formatted) continue;  // files with syntax errors are refused
      EXPECT_EQ(format_source(*formatted).value_or("<error>"), *formatted);
      EXPECT_EQ(token_sequence(*formatted), token_sequence(text));
      // A formatted file is either empty or ends with exactly one newline.
      EXPECT_TRUE(formatted->empty() || (formatted->back() == '\n' && !formatted->ends_with("\n\n")));
      ++checked;
    }
  }
  // Keeps the test from passing when no directory or file was found.
  EXPECT_GT(checked, 0);
}

}  // namespace
}  // namespace lirn
