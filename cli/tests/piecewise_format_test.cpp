/*
 * Checks that format_in_pieces, for any piece size, gives exactly what format_source gives for the
 * whole text, and refuses a text exactly when the whole-file format does. Inputs are a commented
 * file with braces and comment markers inside strings, three generated Lirn files and the
 * inline-test fixtures. Each is cut into pieces of 1, 100 and 4000.
 */
#include "piecewise_format.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "lirn/ide/format.hpp"
#include "lirn/testing/lirn_generator.hpp"

namespace lirn::cli {
namespace {

// Erases the first "use schema;\n", which is 12 characters long, and returns the text unchanged
// when there is none.
std::string without_use_schema(std::string text) {
  const std::size_t at = text.find("use schema;\n");
  if (at != std::string::npos) text.erase(at, 12);
  return text;
}

// Comments around and inside items at the places a cut could move them.
constexpr const char* kCommented = R"(// header
allow a if principal.x == 1;

// before b
allow b if principal.y == "}";   // trailing
deny c if principal.z == "//not a comment" and
    principal.w == 2;

test "t1" {
  principal { x: 1 }
  // inside a test
  expect allow
}
allow d if principal.x == 3;

mod m {
  actor U { name String }
};
allow e if principal.q == "a\"b {";
test "t2" { principal { x: 1 } expect allow }
allow f if principal.r == 4;
// at the end
)";

TEST(PiecewiseFormat, GivesWhatFormattingTheWholeFileGives) {
  std::vector<std::string> texts{kCommented, "allow a if principal.x == 1;\n\nallow b if principal.x == 2;"};
  // Fixed seeds, so every run formats the same generated texts.
  for (const std::uint64_t seed : {1, 2, 3}) texts.push_back(without_use_schema(bench::generate_lirn(20000, seed)));
  const std::filesystem::path fixtures = std::string(LIRN_SOURCE_DIR) + "/language/testing/fixtures/inline";
  for (const auto& entry : std::filesystem::directory_iterator(fixtures)) {
    if (entry.path().extension() != ".lirn") continue;
    std::ifstream in(entry.path());
    std::stringstream buffer;
    buffer << in.rdbuf();
    texts.push_back(buffer.str());
  }
  for (const auto& text : texts) {
    SCOPED_TRACE(text.substr(0, 80));
    const auto whole = format_source(text);
    for (const std::size_t piece : {std::size_t{1}, std::size_t{100}, std::size_t{4000}}) {
      SCOPED_TRACE("pieces of " + std::to_string(piece));
      const auto pieces = format_in_pieces(text, piece);
      // Piecewise and whole-file formatting must agree on refusal before their outputs are
      // compared.
      ASSERT_EQ(pieces.has_value(), whole.has_value());
      if (whole) {
        EXPECT_EQ(*pieces, *whole);
      }
    }
  }
}

TEST(PiecewiseFormat, AnErrorInAnyPieceRefusesTheFile) {
  // The broken rule is appended last, so the error sits in the final piece whatever its size.
  const std::string text = std::string(kCommented) + "allow g if principal.x == ;\n";
  EXPECT_FALSE(format_in_pieces(text, 1).has_value());
  EXPECT_FALSE(format_source(text).has_value());
}

}  // namespace
}  // namespace lirn::cli
