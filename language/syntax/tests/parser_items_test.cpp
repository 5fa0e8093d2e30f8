// The file level of the hand-written parser: use/imports, rules, mod blocks,
// asserts and test blocks, in both modes.
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "lirn/syntax/parser.hpp"
#include "parser_test_support.hpp"

namespace lirn {
namespace {

using test_support::result_text;

// Pairs a source with its expected result_text rendering.
struct Case {
  std::string_view source;
  std::string_view expected;
};

// with_tests selects parse_with_tests, which reads test blocks. false selects parse, which skips
// them.
void expect_programs(std::initializer_list<Case> cases, bool with_tests = true) {
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    auto result = with_tests ? Parser::parse_with_tests(c.source) : Parser::parse(c.source);
    EXPECT_EQ(result_text(result), c.expected);
  }
}

// Concatenates `text` `times` times; a count of zero or less gives an empty string.
std::string repeat(std::string_view text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

// An empty file or one with only comments renders as nothing. A rule without a name renders its
// effect word twice, as in "allow allow". actor, resource and action are accepted as rule names,
// but schema is not (see Errors).
TEST(ParserItems, FileHeaderAndRules) {
  expect_programs({
      {"", ""},
      {"// only a comment\n", ""},
      {"use schema;\nimport \"a.lirn\";\nimport \"b\";\nallow;",
       "use schema\nimport \"a.lirn\"\nimport \"b\"\nallow allow"},
      {"allow; deny \"no access\"; allow read if principal.admin;",
       "allow allow\ndeny no access\nallow read: principal.admin == true"},
      {"allow if a; deny actor; allow resource if b; deny action;",
       "allow allow: a == true\ndeny actor\nallow resource: b == true\ndeny action"},
  });
}

// A stray semicolon inside a mod block is accepted. An empty field block {} is not shown.
// Abstracts render after the other declarations, as in "actor A, actor C, abstract B". Repeated
// appliesTo clauses add up actors and resources, and the last context replaces earlier ones.
TEST(ParserItems, ModuleBlocks) {
  expect_programs({
      {"mod { actor User in Group is Named { name String, email? String } ; }",
       "mod\n  actor User in Group is Named {name String, email? String}"},
      {"mod Docs { action \"view\" appliesTo { actor User | Admin, resource Doc, context { ip String } } }",
       "mod Docs\n  action view appliesTo {actor User|Admin; resource Doc; context {ip String}}"},
      {"mod { actor A; abstract B; actor C; }", "mod\n  actor A\n  actor C\n  abstract B"},
      {"mod M { resource Doc is Owned {} abstract Owned { owner String } action read action \"x y\" };",
       "mod M\n  resource Doc is Owned\n  abstract Owned {owner String}\n  action read\n  action x y"},
      // Repeated appliesTo clauses: actors and resources add up, the last context wins.
      {"mod { action a appliesTo { actor A actor B resource R, context { x Long } context { y Long } } }",
       "mod\n  action a appliesTo {actor A|B; resource R; context {y Long}}"},
      {"mod { action a appliesTo {} }", "mod\n  action a appliesTo {actor ; resource }"},
      {"mod schema { actor action {} }", "mod schema\n  actor action"},
  });
}

// The assert name may carry type parameters, and is and if both introduce the body.
TEST(ParserItems, Asserts) {
  expect_programs({
      {"assert IsOwner<T> is resource.owner == principal.id;",
       "assert IsOwner<T>: resource.owner == &principal.id"},
      {"assert Both<T, U> if a and b; assert Plain if c;",
       "assert Both<T, U>: And(a == true, b == true)\nassert Plain: c == true"},
  });
  // Parsed without tests, the two spellings must render identically.
  auto with_is = Parser::parse("assert IsOwner<T> is resource.owner == principal.id;");
  auto with_if = Parser::parse("assert IsOwner<T> if resource.owner == principal.id;");
  ASSERT_TRUE(with_is && with_if);
  EXPECT_EQ(result_text(with_is), result_text(with_if));
}

// A later expect replaces an earlier one. In test values, a repeated key keeps its last value, and
// keys render sorted, so meta becomes {"j":{},"k":null}. An entity given as a plain value renders
// with "= ".
TEST(ParserItems, TestBlocksRead) {
  expect_programs({
      {"test \"t\" { principal \"alice\" expect allow }", "test \"t\"\n  principal = \"alice\"\n  expect allow"},
      {"test \"t\" { expect { allow read deny write } }", "test \"t\"\n  expect {allow read, deny write}"},
      {"test \"t\" { expect { allow read, deny write, } }", "test \"t\"\n  expect {allow read, deny write}"},
      {"test \"t\" { expect allow expect deny }", "test \"t\"\n  expect deny"},
      {"test \"values\" { resource { id: \"d\", n: 5, tags: [\"x\" 1, true], meta: {k: 1, k: null, j: {}} } "
       "context {} action [] expect deny }",
       "test \"values\"\n  resource {id: \"d\", n: 5, tags: [\"x\",1,true], meta: {\"j\":{},\"k\":null}}\n"
       "  context {}\n  action = []\n  expect deny"},
      {"allow; test \"a\" { expect allow } deny; test \"b\" { principal 1.5 expect deny }",
       "allow allow\ndeny deny\ntest \"a\"\n  expect allow\ntest \"b\"\n  principal = 1.5\n  expect deny"},
  });
}

// Without tests requested, blocks are skipped by their braces but still lexed.
TEST(ParserItems, TestBlocksSkipped) {
  // Skipped blocks are matched by braces only, so any tokens inside pass. The block is still
  // lexed: an unterminated string fails, and an unclosed brace runs to EOF and reports the block's
  // start.
  expect_programs(
      {
          {"test \"t\" { principal \"alice\" expect allow } allow;", "allow allow"},
          {"test \"t\" { anything { goes } here ] ( } deny;", "deny deny"},
          {"test \"t\" { principal { id: \"a\" } }", ""},
          {"test \"t\" { { }", "error 1:15: Unexpected EOF inside test block"},
          {"test \"t\" { \"open }", "error 1:13: Unterminated string"},
      },
      false);
}

// import may not follow rules, and use must precede imports. A declared name must be non-empty. A
// test block needs an expect and identifier keys in its values.
TEST(ParserItems, Errors) {
  expect_programs({
      {"import \"a\"; allow; import \"b\";",
       "error 1:20: import statements must appear at the top of the file, before rules and other declarations"},
      {"allow; use schema;", "error 1:8: Expected 'allow', 'deny', 'mod', 'assert', or 'test', found use"},
      {"import \"a\"; use schema;", "error 1:13: Expected 'allow', 'deny', 'mod', 'assert', or 'test', found use"},
      {"rule x;", "error 1:1: Expected 'allow', 'deny', 'mod', 'assert', or 'test', found rule"},
      {"use schema allow;", "error 1:12: Expected ;, found allow"},
      {"import x;", "error 1:8: Expected string path after 'import', found x"},
      {"import \"\";", "error 1:10: Import path must not be empty"},
      {"import \"a\"", "error 1:11: Expected ;, found EOF"},
      {"allow \"\" if a;", "error 1:10: Rule name must not be empty"},
      {"deny schema;", "error 1:6: Expected ;, found schema"},
      {"allow x if a", "error 1:13: Expected ;, found EOF"},
      {"mod { rule X }", "error 1:7: Expected 'actor', 'resource', 'action', or 'abstract' in mod block, found rule"},
      {"mod { actor A", "error 1:14: Expected 'actor', 'resource', 'action', or 'abstract' in mod block, found EOF"},
      {"mod \"m\" {}", "error 1:5: Expected identifier, found \"m\""},
      {"mod { actor A is B in C }", "error 1:20: Expected 'actor', 'resource', 'action', or 'abstract' in mod block, found in"},
      {"mod { action \"\" }", "error 1:17: Action name must not be empty"},
      {"mod { action a appliesTo { principal P } }",
       "error 1:28: Expected 'actor', 'resource', or 'context' in appliesTo block, found principal"},
      {"mod { action a appliesTo { actor A | } }", "error 1:38: Expected identifier, found }"},
      {"assert A a;", "error 1:10: Expected 'if' or 'is' after assert name"},
      {"assert A<T U> if a;", "error 1:12: Expected >, found U"},
      {"assert A if a", "error 1:14: Expected ;, found EOF"},
      {"test t {}", "error 1:6: Expected test name string, found t"},
      {"test \"\" {}", "error 1:6: Test name must not be empty"},
      {"test \"t\" expect allow", "error 1:10: Expected {, found expect"},
      {"test \"t\" { expect { allow read, maybe x } }",
       "error 1:33: Expected 'allow' or 'deny' in expect block, found maybe"},
      {"test \"t\" { expect yes }", "error 1:19: Expected 'allow', 'deny', or '{' after 'expect', found yes"},
      {"test \"t\" { principal { id: \"a\", age: 5 } }",
       "error 1:43: Test block missing 'expect allow' or 'expect deny'"},
      {"test \"t\" { principal alice expect allow }", "error 1:22: Expected value in test entity, found alice"},
      {"test \"t\" { principal { \"id\": 1 } expect allow }", "error 1:24: Expected identifier, found \"id\""},
      {"test \"t\" { principal { id \"a\" } expect allow }", "error 1:27: Expected :, found \"a\""},
      {"test \"t\" { principal {a: {\"k\": 1}} expect allow }", "error 1:27: Expected identifier, found \"k\""},
      {"test \"t\" { principal [1 2 expect allow }", "error 1:27: Expected value in test entity, found expect"},
      {"test \"t\" { expect allow", "error 1:24: Expected identifier, found EOF"},
  });
}

// Only the message identifies which limit was hit.
TEST(ParserItems, ValueNestingLimit) {
  const std::string kValue = "Value nesting depth exceeded (max 256)";
  auto arrays = [&](int n) {
    return "test \"t\" { principal " + repeat("[", n) + repeat("]", n) + " expect allow }";
  };
  // 256 nested arrays pass. The 257th [ starts at column 22 + 256 = 278, where the error is
  // reported.
  EXPECT_TRUE(Parser::parse_with_tests(arrays(256)));
  EXPECT_EQ(result_text(Parser::parse_with_tests(arrays(257))), "error 1:" + std::to_string(22 + 256) + ": " + kValue);

  auto objects = [&](int n) {
    // The outer object supplies the first level, so n levels need only n - 1 inner {a: .
    return "test \"t\" { principal { a: " + repeat("{a: ", n - 1) + "1" + repeat("}", n) + " expect allow }";
  };
  EXPECT_TRUE(Parser::parse_with_tests(objects(256)));
  // Only the message is checked here, since the position is not pinned.
  auto too_deep = Parser::parse_with_tests(objects(257));
  ASSERT_FALSE(too_deep);
  EXPECT_EQ(too_deep.error().message, kValue);

  // Skipped test blocks are not parsed, so depth does not matter there.
  EXPECT_TRUE(Parser::parse(arrays(100000)));
  // An unclosed run of 300000 [ still ends in the value-depth error instead of EOF.
  auto huge = Parser::parse_with_tests("test \"t\" { principal " + repeat("[", 300000));
  ASSERT_FALSE(huge);
  EXPECT_EQ(huge.error().message, kValue);
}

}  // namespace
}  // namespace lirn
