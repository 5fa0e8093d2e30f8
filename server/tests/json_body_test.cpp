#include "jsonrpc/json_body.hpp"

#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "json_text.hpp"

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

TEST(Serialise, RawTextGoesWhereTheMessageCarriesIt) {
  const Json response{{"jsonrpc", "2.0"}, {"id", 1}, {"result", raw_json(R"([{"a":1}])")}};
  EXPECT_EQ(serialise(response), R"({"id":1,"jsonrpc":"2.0","result":[{"a":1}]})");
  const Json notification{{"jsonrpc", "2.0"}, {"method", "m"}, {"params", raw_json(R"({"uri":"x"})")}};
  EXPECT_EQ(serialise(notification), R"({"jsonrpc":"2.0","method":"m","params":{"uri":"x"}})");
  EXPECT_EQ(serialise(Json{{"params", {{"b", 2}}}}), R"({"params":{"b":2}})");
}

}  // namespace
}  // namespace lirn::jsonrpc

namespace lirn::server {
namespace {

TEST(JsonText, StringsAreEscapedOnlyWhenTheyNeedIt) {
  const std::pair<std::string, std::string> cases[] = {
      {"plain name_1", R"("plain name_1")"},
      {"say \"hi\"", R"("say \"hi\"")"},
      {"a\\b\n", R"("a\\b\n")"},
      {"caf\xc3\xa9", "\"caf\xc3\xa9\""},
      {"bad \xff", "\"bad \xef\xbf\xbd\""},  // invalid UTF-8 replaced
      {"", R"("")"},
  };
  for (const auto& [text, expected] : cases) {
    std::string out;
    append_string(out, text);
    EXPECT_EQ(out, expected) << text;
  }
}

}  // namespace
}  // namespace lirn::server
