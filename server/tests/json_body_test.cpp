/*
 * Checks the JSON layer at both edges. parse_body must accept valid JSON and reject bad syntax,
 * invalid UTF-8 and nesting beyond kMaxJsonDepth, whatever the input's size; serialise must splice
 * raw JSON text in where a message carries it; append_string must escape strings exactly as
 * nlohmann's dump does with invalid UTF-8 replaced.
 */
#include "jsonrpc/json_body.hpp"

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "json_text.hpp"

namespace lirn::jsonrpc {
namespace {

TEST(ParseBody, AcceptsJsonAndRejectsWhatIsNot) {
  struct Case {
    std::string body;
    bool ok;
  };
  // Exactly kMaxJsonDepth nested arrays, the deepest accepted; one more wrapper is rejected.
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
    // Only whether a value came back is checked, not the value.
    EXPECT_EQ(parse_body(c.body).has_value(), c.ok);
  }
}

TEST(Serialise, RawTextGoesWhereTheMessageCarriesIt) {
  // The raw text lands verbatim as the result's value; keys come out in sorted order.
  const Json response{{"jsonrpc", "2.0"}, {"id", 1}, {"result", raw_json(R"([{"a":1}])")}};
  EXPECT_EQ(serialise(response), R"({"id":1,"jsonrpc":"2.0","result":[{"a":1}]})");
  const Json notification{{"jsonrpc", "2.0"}, {"method", "m"}, {"params", raw_json(R"({"uri":"x"})")}};
  EXPECT_EQ(serialise(notification), R"({"jsonrpc":"2.0","method":"m","params":{"uri":"x"}})");
  // A message with no raw text serialises as ordinary JSON.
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

// The escaping written in runs gives nlohmann's own text, into either kind of
// output, for every control character, non-ASCII text and malformed UTF-8
// (overlong forms, encoded surrogates, values past U+10FFFF, cut sequences).
TEST(JsonText, StringsAreWrittenAsNlohmannWritesThem) {
  std::vector<std::string> texts = {"\x7f del", "\xef\xbf\xbd real replacement", "日本 😀 é",
                                    "\xc0\xaf", "\xed\xa0\x80", "\xf4\x90\x80\x80", "\xe6\x97", "a\xf0\x9f\x98"};
  // Adds every control character, 0x00 to 0x1F, between two letters.
  for (int c = 0; c < 0x20; ++c) texts.push_back("x" + std::string(1, static_cast<char>(c)) + "y");
  for (const auto& text : texts) {
    // The reference is nlohmann's compact dump with non-ASCII left as is and invalid bytes
    // replaced.
    const std::string expected = jsonrpc::Json(text).dump(-1, ' ', false, jsonrpc::Json::error_handler_t::replace);
    std::string out;
    append_string(out, text);
    EXPECT_EQ(out, expected) << text;
    // The same escaping into RawJsonText, placed as a result, must come out of serialise
    // unchanged.
    jsonrpc::RawJsonText raw;
    append_string(raw, text);
    const jsonrpc::Json message{{"result", std::move(raw).take()}};
    EXPECT_EQ(jsonrpc::serialise(message), "{\"result\":" + expected + "}") << text;
  }
}

}  // namespace
}  // namespace lirn::server
