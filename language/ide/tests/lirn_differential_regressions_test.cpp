// Replays the texts kept from the differential fuzzing of the two Lirn
// readers (fuzz/regressions/lirn_differential_fuzzer/): a text the compiler's
// parser accepts gets no grammar error, and a text it rejects gets at least
// one diagnostic.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "lirn/ide/syntax_diagnostics.hpp"
#include "lirn/syntax/grammar/program.hpp"
#include "lirn/syntax/parser.hpp"

namespace lirn {
namespace {

TEST(LirnDifferentialRegressions, BothReadersAgree) {
  const std::filesystem::path dir =
      std::filesystem::path(LIRN_SOURCE_DIR) / "fuzz" / "regressions" / "lirn_differential_fuzzer";
  ASSERT_TRUE(std::filesystem::is_directory(dir));
  int replayed = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    SCOPED_TRACE(entry.path().string());
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    const std::string text = buffer.str();
    if (Parser::parse_with_tests(text).has_value()) {
      EXPECT_TRUE(grammar::parse_grammar(text).errors.empty());
    } else {
      EXPECT_FALSE(parse_diagnostics(text).empty());
    }
    ++replayed;
  }
  EXPECT_GT(replayed, 0);
}

}  // namespace
}  // namespace lirn
