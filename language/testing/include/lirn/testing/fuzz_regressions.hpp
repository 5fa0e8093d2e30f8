// The inputs kept from a fuzzer's findings (fuzz/regressions/<fuzzer>/),
// read for the unit tests that replay them. Test-only; needs LIRN_SOURCE_DIR.
#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace lirn::testing {

struct FuzzRegression {
  std::filesystem::path path;
  std::string text;
};

inline std::vector<FuzzRegression> fuzz_regressions(std::string_view fuzzer) {
  const std::filesystem::path dir = std::filesystem::path(LIRN_SOURCE_DIR) / "fuzz" / "regressions" / fuzzer;
  std::vector<FuzzRegression> out;
  if (!std::filesystem::is_directory(dir)) return out;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    out.push_back({entry.path(), std::move(buffer).str()});
  }
  return out;
}

}  // namespace lirn::testing
