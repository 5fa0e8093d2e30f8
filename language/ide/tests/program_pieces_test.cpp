#include "lirn/ide/program_pieces.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "lirn/ide/document_analysis.hpp"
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

// A document's analyses share one ProgramPieces, which forgets the rules'
// conditions once a test run has compiled them. Whatever changes next (a
// rule, an assertion or a type the rules read, a rule added) and whichever
// run the next analysis starts from, it decides as a fresh analysis does.
class Session {
 public:
  std::shared_ptr<const DocumentAnalysis> analyse(const std::string& text, const TestStageCache* from = nullptr) {
    AnalysisInput input;
    input.uri = "file:///w/policy.lirn";
    input.text = std::make_shared<const std::string>(text);
    input.revision = ++revision_;
    input.previous_tests = from != nullptr ? *from : tests_;
    input.program_pieces = pieces_;
    auto analysis = analyse_document(std::move(input));
    tests_ = analysis->test_cache();
    return analysis;
  }
  const ProgramPieces& pieces() const { return *pieces_; }

 private:
  std::shared_ptr<ProgramPieces> pieces_ = std::make_shared<ProgramPieces>();
  TestStageCache tests_;
  std::uint64_t revision_ = 0;
};

void expect_as_fresh(const DocumentAnalysis& analysis, const std::string& text) {
  AnalysisInput input;
  input.uri = "file:///w/policy.lirn";
  input.text = std::make_shared<const std::string>(text);
  const auto fresh = analyse_document(std::move(input));
  ASSERT_EQ(analysis.test_run().has_value(), fresh->test_run().has_value());
  if (fresh->test_run()) {
    EXPECT_EQ(analysis.test_run()->tests, fresh->test_run()->tests);
    EXPECT_EQ(analysis.test_run()->coverage, fresh->test_run()->coverage);
  }
  ASSERT_EQ(analysis.diagnostics().size(), fresh->diagnostics().size());
  for (std::size_t i = 0; i < analysis.diagnostics().size(); ++i) {
    EXPECT_EQ(analysis.diagnostics()[i].message, fresh->diagnostics()[i].message);
  }
}

std::size_t forgotten(const ProgramPieces& pieces) {
  std::size_t count = 0;
  for (const auto& key : pieces.known_keys()) count += key.has_value() ? 1 : 0;
  return count;
}

TEST(ProgramPieces, ForgottenConditionsDecideAsAFreshAnalysis) {
  const std::string tests =
      "test \"adult\" { principal { age: 30, name: \"a\" } expect allow }\n"
      "test \"child\" { principal { age: 10 } expect deny }\n";
  const std::string start =
      "mod m { actor P { age Long } }\n"
      "assert Adult if principal.age >= 18;\n"
      "allow adults if Adult;\n"
      "allow typed if principal is P;\n"
      "deny young if principal.age < 12;\n" +
      tests;
  Session session;
  expect_as_fresh(*session.analyse(start), start);
  EXPECT_EQ(forgotten(session.pieces()), 3U);
  struct Step {
    std::string from, to;
  };
  const Step steps[] = {
      {"principal.age < 12", "principal.age < 11"},   // a rule: its piece alone is read
      {"age >= 18", "age >= 40"},                     // an assertion the rules name
      {"age Long }", "age Long, name String }"},      // a type `is` reads
      {"deny young", "allow old if principal.age > 20;\ndeny young"},  // a rule added
  };
  std::string text = start;
  for (const auto& step : steps) {
    SCOPED_TRACE(step.to);
    text.replace(text.find(step.from), step.from.size(), step.to);
    expect_as_fresh(*session.analyse(text), text);
    EXPECT_GE(forgotten(session.pieces()), 3U);
  }
  // A run other than the one the conditions were forgotten for (an analysis
  // given up on the way) knows none of them: everything is read again.
  const TestStageCache none;
  text.replace(text.find("age < 11"), 8, "age < 13");
  expect_as_fresh(*session.analyse(text, &none), text);
  EXPECT_GT(session.pieces().parsed_last(), 1U);
}

}  // namespace
}  // namespace lirn
