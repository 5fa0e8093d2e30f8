// Differential check of `like` globs: the input is a glob, a newline and a
// text; the fast matcher must agree with the dynamic programme over all
// prefix pairs, which is slow but plainly right. libFuzzer's timeout also
// catches a matcher that turns quadratic on some shape.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "lirn/semantics/operators.hpp"

namespace {

bool reference_glob(std::string_view text, std::string_view glob) {
  // One row per text prefix, kept two at a time.
  std::vector<char> previous(glob.size() + 1, 0);
  std::vector<char> current(glob.size() + 1, 0);
  previous[0] = 1;
  for (std::size_t g = 1; g <= glob.size(); ++g) previous[g] = previous[g - 1] && glob[g - 1] == '*';
  for (std::size_t t = 1; t <= text.size(); ++t) {
    current[0] = 0;
    for (std::size_t g = 1; g <= glob.size(); ++g) {
      current[g] = glob[g - 1] == '*' ? (current[g - 1] || previous[g])
                                      : (previous[g - 1] && glob[g - 1] == text[t - 1]);
    }
    previous.swap(current);
  }
  return previous[glob.size()] != 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const auto newline = input.find('\n');
  const auto glob = input.substr(0, newline);
  const auto text = newline == std::string_view::npos ? std::string_view{} : input.substr(newline + 1);
  const bool matches = lirn::glob_match(text, glob);
  // The reference is quadratic: long inputs only check that the fast
  // matcher stays fast, which the timeout watches.
  if (text.size() * glob.size() > (1u << 16)) return 0;
  if (matches != reference_glob(text, glob)) std::abort();
  return 0;
}
