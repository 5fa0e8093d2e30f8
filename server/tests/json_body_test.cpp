#include "jsonrpc/json_body.hpp"

#include <gtest/gtest.h>

namespace lirn::jsonrpc {
namespace {

TEST(ParseBody, AcceptsJsonAndRejectsWhatIsNot) {
  struct Case {
    std::string body;
    bool ok;
  };
  const std::string deep_ok = std::string(kMaxJsonDepth, '[') + std::string(kMaxJsonDepth, ']');
  const Case cases[] = {
      {R"({"jsonrpc":"2.0","method":"x"})", true},
      {deep_ok, true},
      {"[" + deep_ok + "]", false},                    // one level too deep
      {std::string(1000000, '['), false},              // no stack overflow
      {R"({"s":"[[[[[[[[[[[[[[[[[[[[[[[[[["})", true},  // brackets in strings do not count
      {R"({"s":"\"[[["})", true},
      {"not json", false},
      {"{\"a\":1", false},
      {"\"\xff\xfe\"", false},  // invalid UTF-8
      {"", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body.substr(0, 40));
    EXPECT_EQ(parse_body(c.body).has_value(), c.ok);
  }
}

}  // namespace
}  // namespace lirn::jsonrpc
