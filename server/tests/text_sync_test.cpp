// didChange applies range edits in the editor's unit, one after the other,
// and full-text changes as before.
#include <gtest/gtest.h>

#include "support/test_client.hpp"

namespace lirn::server {
namespace {

using testing::TestClient;

Json range(std::uint32_t line, std::uint32_t start, std::uint32_t end) {
  return {{"start", {{"line", line}, {"character", start}}}, {"end", {{"line", line}, {"character", end}}}};
}

// The stored text, as the formatter's whole-document edit shows it (or the
// text itself when formatting changes nothing).
std::string formatted(TestClient& client, const std::string& uri) {
  const Json reply = client.request("textDocument/formatting", {{"textDocument", {{"uri", uri}}}, {"options", Json::object()}});
  return reply["result"].is_array() ? reply["result"][0]["newText"].get<std::string>() : std::string();
}

TEST(TextSync, RangeEditsApplyInOrderInTheNegotiatedUnit) {
  const std::string uri = "file:///w/edit.lirn";
  for (const char* encoding : {"utf-8", "utf-16", "utf-32"}) {
    SCOPED_TRACE(encoding);
    const std::string name = encoding;
    TestClient client;
    client.initialize({{"general", {{"positionEncodings", {encoding}}}}});
    client.open(uri, "allow a  if x == \"😀é\";\n");
    // The emoji starts at column 18 in every unit; it is 4 bytes, 2 UTF-16
    // units or 1 character long, and "é" after it 2, 1 or 1.
    const std::uint32_t emoji = name == "utf-8" ? 4 : name == "utf-16" ? 2 : 1;
    const std::uint32_t e_acute = name == "utf-8" ? 2 : 1;
    client.notify("textDocument/didChange",
                  {{"textDocument", {{"uri", uri}, {"version", 2}}},
                   {"contentChanges",
                    {{{"range", range(0, 6, 7)}, {"text", "bc"}},
                     // On the text the first change left: one column further on.
                     {{"range", range(0, 19 + emoji, 19 + emoji + e_acute)}, {"text", "z"}}}}});
    EXPECT_EQ(formatted(client, uri), "allow bc if\n    x == \"😀z\";\n");
    // A full-text change still replaces everything.
    client.notify("textDocument/didChange", {{"textDocument", {{"uri", uri}, {"version", 3}}},
                                             {"contentChanges", {{{"text", "deny  d if y;\n"}}}}});
    EXPECT_EQ(formatted(client, uri), "deny d if\n    y;\n");
  }
}

}  // namespace
}  // namespace lirn::server
