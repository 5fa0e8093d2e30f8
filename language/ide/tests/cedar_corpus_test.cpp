// Walks real Cedar files through every Cedar editor function: nothing may
// crash or hang, and what parses must give a consistent outline.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "lirn/cedar/import.hpp"
#include "lirn/cedar/parser.hpp"
#include "lirn/ide/cedar_conversion.hpp"
#include "lirn/ide/cedar_diagnostics.hpp"
#include "lirn/ide/cedar_grammar_diagnostics.hpp"
#include "lirn/ide/cedar_schema_symbols.hpp"
#include "lirn/ide/cedar_semantic_tokens.hpp"
#include "lirn/ide/cedar_symbols.hpp"
#include "lirn/ide/format.hpp"
#include "lirn/syntax/grammar/program.hpp"
#include "lirn/syntax/parser.hpp"
#include "lirn/testing/ast_text.hpp"

namespace lirn {
namespace {

namespace fs = std::filesystem;

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// The fixtures kept in the repository, plus the shared corpus when present.
std::vector<fs::path> cedar_files(std::string_view extension) {
  std::vector<fs::path> roots = {fs::path(LIRN_SOURCE_DIR) / "language/testing/fixtures/cedar",
                                 fs::path(LIRN_SOURCE_DIR) / "../shared/corpus/cedar",
                                 fs::path(LIRN_SOURCE_DIR) / "../../shared/corpus/cedar"};
  std::vector<fs::path> files;
  for (const fs::path& root : roots) {
    if (!fs::is_directory(root)) continue;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
      if (entry.is_regular_file() && entry.path().extension() == extension) files.push_back(entry.path());
    }
  }
  return files;
}

TEST(CedarCorpus, PolicyFilesGoThroughEveryFunction) {
  const auto files = cedar_files(".cedar");
  ASSERT_FALSE(files.empty());
  for (const fs::path& path : files) {
    SCOPED_TRACE(path.string());
    const std::string text = read_file(path);
    const auto start = std::chrono::steady_clock::now();
    const auto parser_diags = cedar_parse_diagnostics(text);
    const auto grammar_diags = cedar_ts_parse_diagnostics(text);
    const auto symbols = cedar_document_symbols(text);
    const auto tokens = cedar_semantic_tokens(text);
    const auto converted = convert_cedar_to_lirn(text);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    // One outline entry per parsed policy, none for a file that does not parse.
    if (const auto parsed = cedar::parse(text)) {
      EXPECT_EQ(symbols.size(), parsed->policies.size());
    } else {
      EXPECT_TRUE(symbols.empty());
      ASSERT_EQ(parser_diags.size(), 1u);
      EXPECT_EQ(parser_diags[0].source, "cedar");
    }
    for (const Diagnostic& d : grammar_diags) {
      EXPECT_EQ(d.source, "lirn");
    }
  }
}

TEST(CedarCorpus, SchemaFilesGoThroughEveryFunction) {
  const auto files = cedar_files(".cedarschema");
  ASSERT_FALSE(files.empty());
  for (const fs::path& path : files) {
    SCOPED_TRACE(path.string());
    const std::string text = read_file(path);
    const auto start = std::chrono::steady_clock::now();
    const auto diags = cedarschema_parse_diagnostics(text);
    const auto symbols = cedarschema_document_symbols(text);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    // An outline only for a schema without syntax errors.
    if (!diags.empty()) {
      EXPECT_TRUE(symbols.empty());
    }
  }
}

// What one Lirn reader makes of a text: its rules, one line each, or its
// first error.
struct Reading {
  std::string rules;
  std::string error;
};

std::string rules_text(const Program& program) {
  std::string out;
  for (const RuleAst& rule : program.rules) {
    out += test_support::effect_text(rule.effect) + " " + rule.name;
    if (rule.body) out += " if " + test_support::expr_text(*rule.body);
    out += "\n";
  }
  return out;
}

Reading hand_written(const std::string& text) {
  const auto program = Parser::parse(text);
  if (!program) return {"", program.error().message + " at line " + std::to_string(program.error().line)};
  return {rules_text(*program), ""};
}

Reading generated(const std::string& text) {
  const auto parse = grammar::parse_grammar(text);
  if (!parse.errors.empty()) return {"", "grammar error at byte " + std::to_string(parse.errors[0].start_byte)};
  if (!parse.program) return {"", "no records"};
  return {rules_text(parse.program->to_ast()), ""};
}

// Both readers accept the text and read the same rules from it.
std::string read_both(const std::string& text) {
  const Reading hand = hand_written(text);
  const Reading grammar = generated(text);
  EXPECT_EQ(hand.error, "") << text;
  EXPECT_EQ(grammar.error, "") << text;
  EXPECT_EQ(hand.rules, grammar.rules) << text;
  return hand.rules;
}

// Every policy file that converts gives Lirn that both Lirn readers accept
// with the same rules, and the formatter keeps it so: conversion -> both
// readers -> formatter -> both readers, no error and the same rule set.
TEST(CedarCorpus, ConvertedPoliciesRoundTripThroughBothReadersAndTheFormatter) {
  const auto files = cedar_files(".cedar");
  ASSERT_FALSE(files.empty());
  std::size_t converted = 0;
  for (const fs::path& path : files) {
    const auto source = cedar::from_cedar_to_source(read_file(path));
    if (!source) continue;
    SCOPED_TRACE(path.string());
    ++converted;
    const std::string before = read_both(*source);
    const auto formatted = format_source(*source);
    ASSERT_TRUE(formatted.has_value()) << formatted.error() << "\n" << *source;
    EXPECT_EQ(read_both(*formatted), before) << *formatted;
    // Formatting is stable.
    const auto again = format_source(*formatted);
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(*again, *formatted);
  }
  EXPECT_GT(converted, 5u);
}

}  // namespace
}  // namespace lirn
