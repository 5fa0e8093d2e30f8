// Feeds arbitrary bytes to the formatter and checks the promises it makes
// about what it returns: formatting the result again changes nothing, and
// every comment of the input is still there.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "lirn/ide/format.hpp"

namespace {

std::vector<std::string> comment_texts(std::string_view text) {
  std::vector<std::string> texts;
  for (auto& comment : lirn::source_comments(text)) texts.push_back(std::move(comment.text));
  std::sort(texts.begin(), texts.end());
  return texts;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto formatted = lirn::format_source(text);
  if (!formatted) return 0;

  const auto again = lirn::format_source(*formatted);
  if (!again || *again != *formatted) std::abort();
  if (comment_texts(text) != comment_texts(*formatted)) std::abort();
  return 0;
}
