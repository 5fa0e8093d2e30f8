// JUnit XML for the inline test results, the format CI systems read.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace lirn::cli {

struct TestOutcome {
  std::string name;
  std::uint32_t line = 0;  // 0-based
  bool passed = false;
  std::string message;
};

struct FileTestOutcomes {
  std::filesystem::path path;
  std::vector<TestOutcome> tests;
};

// One <testsuite> per file and one <testcase> per test; a failing test holds
// a <failure> with its message. Text from the files is escaped, and what XML
// 1.0 cannot hold (control characters, malformed UTF-8) becomes U+FFFD, so
// the document is always well-formed.
std::string junit_xml(std::span<const FileTestOutcomes> files);

}  // namespace lirn::cli
