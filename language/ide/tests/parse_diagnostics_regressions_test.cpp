// Replays inputs kept from fuzzing (fuzz/regressions/parse_diagnostics_fuzzer/)
// through the syntax diagnostics and the grammar parse: each must finish
// without crashing and report consistent ranges.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "lirn/syntax/grammar/program.hpp"
#include "lirn/ide/syntax_diagnostics.hpp"

namespace lirn {
namespace {

TEST(GrammarRegressions, FuzzInputsStaySound) {
  const std::filesystem::path dir =
      std::filesystem::path(LIRN_SOURCE_DIR) / "fuzz" / "regressions" / "parse_diagnostics_fuzzer";
  ASSERT_TRUE(std::filesystem::is_directory(dir));
  int replayed = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    SCOPED_TRACE(entry.path().string());
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    const std::string text = buffer.str();
    for (const auto& d : parse_diagnostics(text)) EXPECT_FALSE(d.range.end < d.range.start);
    const auto parsed = grammar::parse_grammar(text);
    for (const auto& e : parsed.errors) EXPECT_LE(e.end_byte, text.size());
    if (parsed.program) (void)parsed.program->to_ast();
    ++replayed;
  }
  EXPECT_GT(replayed, 0);
}

}  // namespace
}  // namespace lirn
