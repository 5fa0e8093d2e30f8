// Walks real Cedar files through every Cedar editor function: nothing may
// crash or hang, and what parses must give a consistent outline.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "lirn/cedar/parser.hpp"
#include "lirn/ide/cedar_conversion.hpp"
#include "lirn/ide/cedar_diagnostics.hpp"
#include "lirn/ide/cedar_grammar_diagnostics.hpp"
#include "lirn/ide/cedar_schema_symbols.hpp"
#include "lirn/ide/cedar_semantic_tokens.hpp"
#include "lirn/ide/cedar_symbols.hpp"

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

}  // namespace
}  // namespace lirn
