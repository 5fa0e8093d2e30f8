// The formatter: canonical layout, comments kept, refusal of broken files,
// and the stability and token-preservation properties over fixture files.
#include "lirn/ide/format.hpp"
#include "lirn/ide/document_analysis.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "lirn/testing/lirn_generator.hpp"
#include "lirn/syntax/grammar/program.hpp"
#include "lirn/syntax/lexer.hpp"

namespace lirn {
namespace {

TEST(Format, Layout) {
  struct Case {
    std::string_view source;
    std::string_view expected;
  };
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
      // The schema is used wherever `use schema;` stands, but not where the
      // words only sit in a string or a comment.
      {"allow   r; use schema;", "allow   r; use schema;\n"},
      {"// use schema;\nallow   r if x == \"\nuse schema;\";",
       "// use schema;\n\nallow r if\n    x == \"\nuse schema;\";\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    const auto formatted = format_source(c.source);
    ASSERT_TRUE(formatted.has_value()) << formatted.error();
    EXPECT_EQ(*formatted, c.expected);
    EXPECT_EQ(format_source(*formatted).value_or("<error>"), *formatted);
  }
}

TEST(Format, RefusesFilesWithSyntaxErrors) {
  // The last ones chain an operator after a complete condition: their records
  // hold the first comparison only, so printing them would drop the rest.
  for (const std::string_view source : {"allow r if a ==;", "allow r", "allow r; } junk {", "allow r if;",
                                        "allow r if a == b == c;", "allow r if a in b has c is T;",
                                        "allow r if (a or b) like \"x\";", "allow r if a not b;",
                                        "allow r if a == 1 not a == 1;", "allow r if a.b c.d;",
                                        // Files that use a schema are refused alike (the last one, found
                                        // by fuzzing, read otherwise once a newline was added).
                                        "use schema;\nallow r if a ==;", ".use schema;mod{action.l action.w s=="}) {
    SCOPED_TRACE(source);
    const auto formatted = format_source(source);
    ASSERT_FALSE(formatted.has_value());
    EXPECT_EQ(formatted.error(), "Cannot format: file has syntax errors");
  }
}

// A Cedar file is never read as Lirn, even when its text would read: it
// is neither formatted nor offered Lirn's quick fixes.
TEST(Format, CedarFilesAreNotFormattedAsLirn) {
  constexpr const char* kLirnText = "allow   r if forall t in resource.tags: t == \"public\";\n";
  for (const char* uri : {"file:///w/p.cedar", "file:///w/s.cedarschema"}) {
    SCOPED_TRACE(uri);
    AnalysisInput input;
    input.uri = uri;
    input.text = std::make_shared<const std::string>(kLirnText);
    const auto analysis = analyse_document(std::move(input));
    EXPECT_FALSE(analysis->formatted().has_value());
    EXPECT_TRUE(analysis->code_actions().empty());
  }
  // As a Lirn file the same text is formatted and has a quick fix.
  AnalysisInput input;
  input.uri = "file:///w/p.lirn";
  input.text = std::make_shared<const std::string>(kLirnText);
  const auto analysis = analyse_document(std::move(input));
  EXPECT_TRUE(analysis->formatted().has_value());
  EXPECT_FALSE(analysis->code_actions().empty());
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

// What formatting must never change: the hand-written lexer's tokens
// (numbers compared by value, strings by their decoded text), and apart from
// them the comments in order, since a comment written after code moves to its
// own line above that code.
struct LexedText {
  std::vector<Token> code;
  std::vector<std::string> comments;
};

std::optional<LexedText> lex_all(std::string_view text) {
  LexedText out;
  Lexer lexer(text);
  while (true) {
    auto next = lexer.next_spanned();
    if (!next) return std::nullopt;
    if (next->token.is(TokenKind::Eof)) return out;
    if (next->token.is(TokenKind::Comment)) {
      out.comments.push_back(next->token.text);
    } else {
      out.code.push_back(std::move(next->token));
    }
  }
}

// Leaf tokens of the grammar's tree, numbers by value, for texts the
// hand-written lexer does not read.
std::vector<std::string> grammar_leaves(std::string_view text) {
  std::vector<std::string> out;
  TSParser* parser = ts_parser_new();
  ts_parser_set_language(parser, tree_sitter_lirn());
  TSTree* tree = ts_parser_parse_string(parser, nullptr, text.data(), static_cast<std::uint32_t>(text.size()));
  TSTreeCursor cursor = ts_tree_cursor_new(ts_tree_root_node(tree));
  bool done = false;
  while (!done) {
    const TSNode node = ts_tree_cursor_current_node(&cursor);
    if (ts_node_child_count(node) == 0 && std::string_view(ts_node_type(node)) != "comment") {
      std::string token(text.substr(ts_node_start_byte(node), ts_node_end_byte(node) - ts_node_start_byte(node)));
      if (std::string_view(ts_node_type(node)) == "LirnNumber") token = format_number(std::stod(token));
      out.push_back(token);
    }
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
  return out;
}

std::vector<std::string> comment_texts(std::string_view text) {
  std::vector<std::string> out;
  for (const auto& comment : source_comments(text)) out.push_back(comment.text);
  return out;
}

// Formatting a file the formatter accepts is idempotent, ends the text with
// a line feed (exactly one, unless the file is returned as it stands), and
// keeps every token and comment. Returns whether the file was accepted.
bool check_format_properties(const std::string& text) {
  const auto formatted = format_source(text);
  if (!formatted) return false;
  EXPECT_EQ(format_source(*formatted).value_or("<refused>"), *formatted);
  EXPECT_TRUE(formatted->empty() || formatted->back() == '\n');
  EXPECT_TRUE(!formatted->ends_with("\n\n") || *formatted == text);
  EXPECT_EQ(comment_texts(*formatted), comment_texts(text));
  if (const auto before = lex_all(text)) {
    const auto after = lex_all(*formatted);
    EXPECT_TRUE(after.has_value());
    if (after) {
      EXPECT_EQ(after->code, before->code);
      EXPECT_EQ(after->comments, before->comments);
    }
  } else {
    EXPECT_EQ(grammar_leaves(*formatted), grammar_leaves(text));
  }
  return true;
}

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

// Every .lirn file of the source tree (examples, fixtures, fuzz corpora),
// leaving out build trees and hidden directories.
std::vector<std::filesystem::path> lirn_files_in_tree() {
  namespace fs = std::filesystem;
  std::vector<fs::path> out;
  const fs::path root(LIRN_SOURCE_DIR);
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
    const std::string name = it->path().filename().string();
    if (it->is_directory() && (name.starts_with(".") || name.starts_with("build") || name == "node_modules")) {
      it.disable_recursion_pending();
    } else if (it->is_regular_file() && it->path().extension() == ".lirn") {
      out.push_back(it->path());
    }
  }
  return out;
}

TEST(Format, FilesOfTheTreeAreStableAndKeepTokens) {
  int accepted = 0;
  for (const auto& path : lirn_files_in_tree()) {
    SCOPED_TRACE(path.string());
    if (check_format_properties(read_file(path))) ++accepted;
  }
  EXPECT_GT(accepted, 0);
}

// Generated files of several shapes. A file that uses a schema is returned
// as it stands, so the `use schema;` line is also dropped to make the
// formatter lay out every rule and test.
TEST(Format, GeneratedFilesAreStableAndKeepTokens) {
  for (const std::uint64_t seed : {1u, 2u, 3u, 7u, 42u}) {
    for (const std::size_t size : {std::size_t{1}, std::size_t{6000}, std::size_t{40000}}) {
      std::string text = bench::generate_lirn(size, seed);
      for (const bool drop_schema_line : {false, true}) {
        SCOPED_TRACE("seed " + std::to_string(seed) + ", " + std::to_string(size) + " bytes" +
                     (drop_schema_line ? ", no schema line" : ""));
        if (drop_schema_line) text.erase(text.find("use schema;\n"), 12);
        EXPECT_TRUE(check_format_properties(text));
      }
    }
  }
}

}  // namespace
}  // namespace lirn
