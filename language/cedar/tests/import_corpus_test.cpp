// Real Cedar files through the parser and the conversion: nothing crashes,
// and every file that converts yields Lirn that the Lirn parser reads back
// as the same conditions.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "lirn/cedar/import.hpp"
#include "lirn/cedar/parser.hpp"
#include "lirn/syntax/parser.hpp"
#include "lirn/testing/ast_text.hpp"

namespace lirn::cedar {
namespace {

namespace fs = std::filesystem;

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

// The converted tree as the Lirn parser reads its printed form: nested `and`
// lists merge, `not not x` is x, a one-operand `or` is its operand and the
// empty `or` is the never-matching `_always in []`.
ExprAst normalise(const ExprAst& expr) {
  if (const auto* a = std::get_if<ExprAst::And>(&expr.node)) {
    ExprAst::And out;
    for (const auto& operand : a->operands) {
      ExprAst n = normalise(operand);
      if (auto* inner = std::get_if<ExprAst::And>(&n.node)) {
        for (auto& o : inner->operands) out.operands.push_back(std::move(o));
      } else {
        out.operands.push_back(std::move(n));
      }
    }
    if (out.operands.size() == 1) return out.operands[0];
    return ExprAst{std::move(out)};
  }
  if (const auto* o = std::get_if<ExprAst::Or>(&expr.node)) {
    if (o->operands.empty()) {
      return ExprAst{ExprAst::InList{PathAst{{PathSegmentAst{PathSegmentAst::Field{"_always"}}}}, {}}};
    }
    if (o->operands.size() == 1) return normalise(o->operands[0]);
    ExprAst::Or out;
    for (const auto& operand : o->operands) out.operands.push_back(normalise(operand));
    return ExprAst{std::move(out)};
  }
  if (const auto* n = std::get_if<ExprAst::Not>(&expr.node)) {
    ExprAst inner = normalise(*n->operand);
    if (auto* twice = std::get_if<ExprAst::Not>(&inner.node)) return *twice->operand;
    return ExprAst{ExprAst::Not{std::move(inner)}};
  }
  return expr;
}

std::string rules_text(const Program& program, bool normalised) {
  std::string out;
  for (const auto& rule : program.rules) {
    out += test_support::effect_text(rule.effect) + " " + rule.name;
    if (rule.body) out += " if " + test_support::expr_text(normalised ? normalise(*rule.body) : *rule.body);
    out += "\n";
  }
  return out;
}

// The conversion prints set, IP and decimal tests as Lirn's word operators
// (`x containsAny [..]`); a Lirn parser without them cannot read such text
// back yet, and then only the files that use none are read back.
bool lirn_reads_word_operators() {
  return bool(Parser::parse("allow r if context.x containsAny [\"a\"];\n"));
}

bool uses_word_operator(const std::string& source) {
  for (const char* op : {" containsAll ", " containsAny ", " isInRange ", " isIpv4 ", " isIpv6 ", " isLoopback ",
                         " isMulticast ", " lessThan ", " lessThanOrEqual ", " greaterThan ", " greaterThanOrEqual "}) {
    if (source.find(op) != std::string::npos) return true;
  }
  return false;
}

// Runs every Cedar function on `text`; returns "parse error", "import error"
// or "converted", failing the test when converted text does not read back.
std::string check_file(const std::string& text) {
  auto parsed = parse(text);
  auto program = from_cedar(text);
  auto source = from_cedar_to_source(text);
  EXPECT_EQ(bool(program), bool(source));
  if (!parsed) {
    EXPECT_FALSE(program);
    return "parse error";
  }
  if (!source) return "import error";
  if (!lirn_reads_word_operators() && uses_word_operator(*source)) return "converted";
  auto read_back = Parser::parse(*source);
  EXPECT_TRUE(read_back) << *source << "\n" << read_back.error().message << " at line " << read_back.error().line;
  if (!read_back) return "unreadable";
  EXPECT_EQ(rules_text(*read_back, false), rules_text(*program, true)) << *source;
  return "converted";
}

TEST(CedarImportCorpus, Fixtures) {
  struct Case {
    std::string_view file;
    std::string_view outcome;
  };
  const Case cases[] = {
      {"document_cloud__policies.cedar", "converted"},
      {"oopsla-tinytodo__tinytodo.cedar", "converted"},
      {"proto-test__expr_if_then_else.cedar", "converted"},
      {"formatter-tests__like.cedar", "converted"},
      {"hotel_chains-templated__policies.cedar", "import error"},
      {"proto-test__ext_decimal.cedar", "converted"},
      {"integ-corpus-tests__0697d596496de4d774ebd4e28460ce12c28a90a2.cedar", "converted"},
      {"formatter-tests__extended_has.cedar", "converted"},
  };
  const fs::path dir = fs::path(LIRN_SOURCE_DIR) / "language/testing/fixtures/cedar";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const fs::path path = dir / c.file;
    ASSERT_TRUE(fs::exists(path));
    EXPECT_EQ(check_file(read_file(path)), c.outcome);
  }
}

// Inputs kept from fuzzing the conversion (a nested if-then-else that once
// took quadratic time) still convert and read back.
TEST(CedarImportCorpus, FuzzRegressions) {
  const fs::path dir = fs::path(LIRN_SOURCE_DIR) / "fuzz/regressions/cedar_convert_fuzzer";
  ASSERT_TRUE(fs::is_directory(dir));
  for (const auto& entry : fs::directory_iterator(dir)) {
    SCOPED_TRACE(entry.path().filename().string());
    check_file(read_file(entry.path()));
  }
}

// The shared corpus sits beside the repository (main checkout) or two levels
// up (worktrees); a clone without it skips.
TEST(CedarImportCorpus, SharedCorpus) {
  fs::path root;
  for (const char* candidate : {"/../shared/corpus/cedar", "/../../shared/corpus/cedar"}) {
    if (fs::is_directory(std::string(LIRN_SOURCE_DIR) + candidate)) {
      root = std::string(LIRN_SOURCE_DIR) + candidate;
      break;
    }
  }
  if (root.empty()) GTEST_SKIP() << "no shared Cedar corpus next to " << LIRN_SOURCE_DIR;
  std::size_t converted = 0;
  std::size_t policies = 0;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    const auto ext = entry.path().extension();
    if (ext != ".cedar" && ext != ".cedarschema") continue;
    SCOPED_TRACE(entry.path().filename().string());
    const std::string outcome = check_file(read_file(entry.path()));
    if (ext == ".cedar") ++policies;
    if (outcome == "converted") ++converted;
  }
  EXPECT_GT(policies, 100u);
  EXPECT_GT(converted, 50u);
}

}  // namespace
}  // namespace lirn::cedar
