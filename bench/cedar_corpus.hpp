// The Cedar benchmark input: real policy files from the test fixtures,
// concatenated in a fixed order and repeated up to about 1 MB. The
// side-by-side script in cedar-compare/ builds the same text by the same rule.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#ifndef LIRN_SOURCE_DIR
#define LIRN_SOURCE_DIR "."
#endif

namespace lirn::bench {

inline constexpr const char* kCedarBenchFiles[] = {
    "document_cloud__policies.cedar",
    "oopsla-tinytodo__tinytodo.cedar",
    "proto-test__expr_if_then_else.cedar",
    "formatter-tests__like.cedar",
};

inline constexpr std::size_t kCedarBenchBytes = 1000000;

// Empty when the fixtures cannot be found (set LIRN_SOURCE_DIR to the
// repository root to run from elsewhere).
inline std::string cedar_bench_text() {
  const char* root = std::getenv("LIRN_SOURCE_DIR");
  const std::string dir = std::string(root ? root : LIRN_SOURCE_DIR) + "/language/testing/fixtures/cedar/";
  std::string block;
  for (const char* name : kCedarBenchFiles) {
    std::ifstream in(dir + name, std::ios::binary);
    if (!in) return {};
    std::stringstream buffer;
    buffer << in.rdbuf();
    block += buffer.str();
    block += '\n';
  }
  std::string text;
  while (text.size() < kCedarBenchBytes) text += block;
  return text;
}

}  // namespace lirn::bench
