#include "lirn/ide/program_pieces.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "lirn/syntax/parser.hpp"
#include "lirn/testing/ast_text.hpp"

namespace lirn {
namespace {

// Items of every kind and a string over two lines: what a piece may leave
// open for the next one to close.
constexpr std::string_view kFixture = R"(use schema;
// a comment
mod docs {
  actor User { name String, };
  resource Doc { owner String, };
};

allow owner if resource.owner == principal.name;
deny  blocked if principal.name == "bl
ocked";

assert named if principal.name like "*";

test "owner reads" {
    principal { name: "alice", }
    resource { owner: "alice", }
    expect allow
}

allow  anyone if true;
test "someone" {
    principal { name: "bob", }
    expect [allow anyone]
}
)";

const std::vector<std::string> kInserts = {
    "\"", "{", "}", ";", "\n", " ", "x", "é", "allow ", "\ndeny d if true;\n", "\ntest \"t\" {",
    "\nmod m {", "import \"a.lirn\";\n", "if ", "==", "//",
};

std::string text_of(const tl::expected<Program, ParseError>& result) {
  if (result) return test_support::program_text(*result) + " imports " + std::to_string(result->imports.size());
  const ParseError& error = result.error();
  return "error " + std::to_string(error.line) + ":" + std::to_string(error.column) + " " + error.message;
}

// The readings as the whole text's parse gives them: with the tests always,
// without them when those do not read.
void expect_as_whole(const ProgramPieces& pieces, const std::string& text, const std::string& where) {
  const auto whole = Parser::parse_with_tests(text);
  ASSERT_EQ(text_of(pieces.with_tests()), text_of(whole)) << where << "\n" << text;
  if (whole) return;
  ASSERT_EQ(text_of(pieces.rules_only()), text_of(Parser::parse(text))) << where << "\n" << text;
}

void read(ProgramPieces& pieces, const std::string& text) {
  pieces.read(std::make_shared<const std::string>(text), item_cuts(text, grammar::parse_grammar(text)));
}

TEST(ProgramPieces, RandomEditsReadAsTheWholeText) {
  for (const unsigned seed : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u}) {
    std::mt19937 random(seed);
    std::string text(kFixture);
    ProgramPieces pieces;
    read(pieces, text);
    expect_as_whole(pieces, text, "start");
    for (int step = 0; step < 60; ++step) {
      const std::size_t at = std::uniform_int_distribution<std::size_t>(0, text.size())(random);
      const std::size_t removed = std::min(text.size() - at, std::uniform_int_distribution<std::size_t>(0, 6)(random));
      const std::string& insert = kInserts[std::uniform_int_distribution<std::size_t>(0, kInserts.size() - 1)(random)];
      text.replace(at, removed, std::uniform_int_distribution<int>(0, 2)(random) == 0 ? "" : insert);
      read(pieces, text);
      expect_as_whole(pieces, text, "seed " + std::to_string(seed) + " step " + std::to_string(step));
    }
  }
}

TEST(ProgramPieces, AnEditReparsesOnlyThePieceItTouches) {
  std::string text(kFixture);
  ProgramPieces pieces;
  read(pieces, text);
  text.replace(text.find("owner if"), 5, "owners");
  read(pieces, text);
  EXPECT_EQ(pieces.parsed_last(), 1U) << text_of(pieces.with_tests());
  expect_as_whole(pieces, text, "renamed rule");
  // A rule left without its end can run on into the next piece: the rest
  // of the text is read as one.
  text.replace(text.find("principal.name;"), 15, "principal.name ==");
  read(pieces, text);
  expect_as_whole(pieces, text, "open rule");
  text.replace(text.find("principal.name =="), 17, "principal.name;");
  read(pieces, text);
  expect_as_whole(pieces, text, "closed again");
}

}  // namespace
}  // namespace lirn
