// Every position the server exchanges is in the unit agreed at initialize:
// one fixture puts "é" (2 bytes, 1 UTF-16 unit), "日本" (3 bytes each) and
// "😀" (4 bytes, 2 UTF-16 units) before every kind of position and checks
// each under the three encodings. The expected positions come from the
// marked source, counted by the test helper.
#include <gtest/gtest.h>

#include "client_positions.hpp"
#include "lirn/testing/annotations.hpp"
#include "support/test_client.hpp"

namespace lirn::server {
namespace {

using lirn::test::Annotations;
using lirn::test::Column;
using testing::TestClient;
using namespace std::chrono_literals;

constexpr const char* kFixture =
    "allow a if principal.n == \"é日本😀\"; allow $def[[r]] if principal.n == \"é日本😀\" $kw[[a$at^nd]] resource.id == \"x\";\n"
    "deny d if principal.n == \"é日本😀\" and $w001[[forall]] x in principal.groups: x == \"a\";\n"
    "// é日本😀 $use^r\n";

struct Encoding {
  const char* name;
  Column column;
};
const Encoding kEncodings[] = {{"utf-8", Column::Bytes}, {"utf-16", Column::Utf16}, {"utf-32", Column::Characters}};

Json to_json(const Position& p) { return {{"line", p.line}, {"character", p.character}}; }
Json to_json(const Range& r) { return {{"start", to_json(r.start)}, {"end", to_json(r.end)}}; }

Json at(const std::string& uri, const Position& p) {
  return {{"textDocument", {{"uri", uri}}}, {"position", to_json(p)}};
}

TEST(ClientPositions, EveryFeatureSpeaksTheNegotiatedUnit) {
  const Annotations marked(kFixture);
  const std::string uri = "file:///w/units.lirn";
  for (const auto& encoding : kEncodings) {
    SCOPED_TRACE(encoding.name);
    const Column unit = encoding.column;
    TestClient client;
    const Json init = client.initialize({{"general", {{"positionEncodings", {encoding.name}}}}});
    EXPECT_EQ(init["capabilities"]["positionEncoding"], encoding.name);
    client.open(uri, marked.code());

    // Diagnostics: the lint warning on the `forall`.
    const Json published = client.wait_for("textDocument/publishDiagnostics");
    Json w001;
    for (const auto& d : published["diagnostics"]) {
      if (d.value("code", "") == "W001") w001 = d;
    }
    EXPECT_EQ(w001["range"], to_json(marked.range("w001", unit)));

    // Hover: the cursor in, and the range out.
    const Json hover = client.request("textDocument/hover", at(uri, marked.point("at", unit)));
    EXPECT_EQ(hover["result"]["range"], to_json(marked.range("kw", unit)));

    // Definition: from the use in the comment to the header.
    const Json definition = client.request("textDocument/definition", at(uri, marked.point("use", unit)));
    EXPECT_EQ(definition["result"]["range"], to_json(marked.range("def", unit)));

    // Quick fix: the guard goes in front of the `forall`.
    const Json actions = client.request(
        "textDocument/codeAction",
        {{"textDocument", {{"uri", uri}}}, {"range", to_json(marked.range("w001", unit))}, {"context", {{"diagnostics", Json::array()}}}});
    const Json& edit = actions["result"][0]["edit"]["changes"][uri][0];
    EXPECT_EQ(edit["range"]["start"], to_json(marked.range("w001", unit).start));

    // Outline: the first rule's range ends after its `;`.
    const Json outline = client.request("textDocument/documentSymbol", {{"textDocument", {{"uri", uri}}}});
    const auto rule_end = marked.position_of(marked.code().find(';') + 1, unit);
    EXPECT_EQ(outline["result"][0]["children"][0]["range"]["end"], to_json(rule_end));

    // Colouring: the `and` after the string starts and ends where it does.
    const Json tokens = client.request("textDocument/semanticTokens/full", {{"textDocument", {{"uri", uri}}}});
    const Range kw = marked.range("kw", unit);
    std::uint32_t line = 0, start = 0;
    bool found = false;
    const Json& data = tokens["result"]["data"];
    for (std::size_t i = 0; i + 4 < data.size(); i += 5) {
      const auto delta_line = data[i].get<std::uint32_t>();
      start = delta_line ? data[i + 1].get<std::uint32_t>() : start + data[i + 1].get<std::uint32_t>();
      line += delta_line;
      if (line == kw.start.line && start == kw.start.character) {
        found = true;
        EXPECT_EQ(data[i + 2], kw.end.character - kw.start.character);
      }
    }
    EXPECT_TRUE(found);
  }
}

TEST(ClientPositions, TheFirstSupportedOfferedEncodingWinsAndUtf16IsTheDefault) {
  struct Case {
    std::vector<std::string> offered;
    PositionEncoding expected;
  };
  const Case cases[] = {
      {{}, PositionEncoding::Utf16},
      {{"utf-32", "utf-8"}, PositionEncoding::Utf32},
      {{"latin-1", "utf-8"}, PositionEncoding::Utf8},
      {{"UTF-8"}, PositionEncoding::Utf16},
  };
  for (const auto& c : cases) EXPECT_EQ(negotiate_encoding(c.offered), c.expected);
}

// A lone "\r" ends a line for the editor though not for the library's own
// scanners; positions after it must still meet.
TEST(ClientPositions, ALoneCarriageReturnIsALineBreak) {
  const std::string text = "// a\rallow r if x;\r\nallow s if y;";
  const ClientPositions positions(text, PositionEncoding::Utf16);
  EXPECT_EQ(positions.to_client(Position{0, 11}), (Position{1, 6}));   // "r", after the lone "\r"
  EXPECT_EQ(positions.from_client(Position{1, 6}), (Position{0, 11}));
  EXPECT_EQ(positions.to_client(Position{1, 6}), (Position{2, 6}));    // "s", after "\r\n"
  EXPECT_EQ(positions.to_client(Position{0, 99}), (Position{1, 13 + 99 - 18}));  // past the line's end
  EXPECT_EQ(positions.to_client(Position{5, 0}), (Position{6, 0}));    // past the last line

  TestClient client;
  client.initialize();
  client.open("file:///w/cr.lirn", text);
  const Json hover = client.request("textDocument/hover", at("file:///w/cr.lirn", {1, 1}));
  EXPECT_EQ(hover["result"]["range"], to_json(Range{{1, 0}, {1, 5}}));
}

}  // namespace
}  // namespace lirn::server
