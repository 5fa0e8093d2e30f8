// Parameters are decoded once, before any handler runs: a malformed one is
// answered with Invalid params and never read as some other value.
#include <gtest/gtest.h>

#include "lirn/ide/semantic_tokens.hpp"
#include "protocol.hpp"
#include "support/test_client.hpp"

namespace lirn::server {
namespace {

using testing::TestClient;
using namespace std::chrono_literals;

// decode_uinteger accepts only JSON integers from 0 through 2147483647; 2147483648, larger values
// and negatives are refused, as is any number written with a fraction or exponent (even 1.0), and
// so are strings, null and booleans.
TEST(Protocol, PositionComponentsMustBeIntegersInRange) {
  struct Case {
    const char* json;
    std::optional<std::uint32_t> expected;
  };
  const Case cases[] = {
      {"0", 0u},          {"7", 7u},           {"2147483647", 2147483647u},
      {"2147483648", {}}, {"4294967296", {}},  {"-1", {}},
      {"1.5", {}},        {"1.0", {}},         {"1e300", {}},
      {"\"1\"", {}},      {"null", {}},        {"true", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(decode_uinteger(Json::parse(c.json)), c.expected) << c.json;
}

TEST(Protocol, ARequestWithABadPositionIsRefusedWithInvalidParams) {
  TestClient client;
  client.initialize();
  client.open("file:///a.lirn", "allow a;\n");
  // Each position is wrong in one way: a line out of range, a fraction, an exponent, a negative
  // character, a missing character, or a string instead of an object.
  for (const char* position : {R"({"line": 4294967296, "character": 0})", R"({"line": 1.5, "character": 0})",
                               R"({"line": 1e300, "character": 0})", R"({"line": 0, "character": -1})",
                               R"({"line": 0})", R"("0:0")"}) {
    for (const char* method : {"textDocument/hover", "textDocument/definition"}) {
      const Json reply = client.request(
          method, {{"textDocument", {{"uri", "file:///a.lirn"}}}, {"position", Json::parse(position)}});
      // -32602 is the JSON-RPC Invalid params code, and both methods must refuse every one of
      // these positions the same way.
      EXPECT_EQ(reply["error"]["code"], -32602) << method << ' ' << position;
    }
  }
  // A well-formed position on the same document still gets a result, so the refused requests left
  // the server and the document usable.
  const Json fine = client.request("textDocument/hover", {{"textDocument", {{"uri", "file:///a.lirn"}}},
                                                          {"position", {{"line", 0}, {"character", 1}}}});
  EXPECT_FALSE(fine.contains("error"));
  EXPECT_EQ(fine["result"]["range"]["start"], (Json{{"line", 0}, {"character", 0}}));
}

TEST(Protocol, BadRangesAndMissingDocumentsAreInvalidParams) {
  TestClient client;
  client.initialize();
  const Json position{{"line", 0}, {"character", 0}};
  const Json cases[] = {
      {{"textDocument", {{"uri", "file:///a.lirn"}}}, {"range", {{"start", position}, {"end", 3}}}},
      {{"textDocument", {{"uri", "file:///a.lirn"}}},
       {"range", {{"start", {{"line", 2}, {"character", 0}}}, {"end", position}}}},
      {{"range", {{"start", position}, {"end", position}}}},
  };
  for (const auto& params : cases) {
    EXPECT_EQ(client.request("textDocument/codeAction", params)["error"]["code"], -32602) << params;
  }
  // A uri that is not a string, and an executeCommand with arguments but no command, are refused
  // the same way.
  EXPECT_EQ(client.request("textDocument/documentSymbol", {{"textDocument", {{"uri", 5}}}})["error"]["code"], -32602);
  EXPECT_EQ(client.request("workspace/executeCommand", {{"arguments", Json::array()}})["error"]["code"], -32602);
}

// A notification cannot be answered; a malformed one changes nothing and
// the server goes on.
TEST(Protocol, AMalformedNotificationIsDropped) {
  TestClient client;
  client.initialize();
  client.open("file:///a.lirn", "allow a;\n");
  // A change whose text is a number, and an open whose textDocument is not an object, must both be
  // ignored, since no reply can be sent.
  client.notify("textDocument/didChange", {{"textDocument", {{"uri", "file:///a.lirn"}}},
                                           {"contentChanges", {{{"text", 5}}}}});
  client.notify("textDocument/didOpen", {{"textDocument", 1}});
  // The text is still the opened one.
  const Json hover = client.request("textDocument/hover", {{"textDocument", {{"uri", "file:///a.lirn"}}},
                                                           {"position", {{"line", 0}, {"character", 1}}}});
  // The hover range still ends where it did for the opened text, so neither bad notification
  // replaced the stored document.
  EXPECT_EQ(hover["result"]["range"]["end"], (Json{{"line", 0}, {"character", 5}}));
}

TEST(Protocol, TheTokenLegendIsTheEncodersTable) {
  TestClient client;
  const Json result = client.initialize();
  const Json& types = result["capabilities"]["semanticTokensProvider"]["legend"]["tokenTypes"];
  // Sizes and then each name must match in order, because token types are sent to the client as
  // indices into this legend.
  ASSERT_EQ(types.size(), kSemanticTokenTypeNames.size());
  for (std::size_t i = 0; i < types.size(); ++i) EXPECT_EQ(types[i], kSemanticTokenTypeNames[i]);
}

}  // namespace
}  // namespace lirn::server
