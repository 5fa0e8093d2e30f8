// Code lenses, folding and selection ranges at the protocol edge: positions
// in each unit the editor may ask for, the client's folding and refresh
// abilities honoured, and lirn.runTests sending the results again.
#include <gtest/gtest.h>

#include "lirn/testing/annotations.hpp"
#include "support/test_client.hpp"

namespace lirn::server {
namespace {

using lirn::test::Annotations;
using lirn::test::Column;
using testing::TestClient;

// The URI itself holds a non-ASCII character, and the lenses must hand it back unchanged as the
// lirn.runTests argument.
const std::string kUri = "file:///w/ü.lirn";

// Non-ASCII of one, two and four bytes (the last two UTF-16 units) before
// and inside every range.
const Annotations kSource(R"(// Grüße 😀$comment[[
// zwei]]
allow $rule[[größer]] if principal.$token[[nä^me]] == "😀";
test $test[["ü 😀"]] { principal { näme: "😀" } expect allow }
)");

// Builds the text document identifier each request sends; only the uri is needed to name the open
// document.
Json document() { return {{"uri", kUri}}; }

// Turns a Range into the protocol's nested start/end object, so a whole range can be compared with
// the server's JSON in one assertion.
Json range_json(const Range& range) {
  return {{"start", {{"line", range.start.line}, {"character", range.start.character}}},
          {"end", {{"line", range.end.line}, {"character", range.end.character}}}};
}

// The same three requests run once per position encoding; Annotations derives every expected
// position from the marked text in the matching Column unit, so counting in the wrong unit fails
// on each line with multi-byte characters. For the comment fold, "// Grüße 😀" puts its start at
// character 15 in bytes, 11 in UTF-16 units and 10 in characters.
TEST(EditorStructure, PositionsInEachUnit) {
  // Pairs each protocol encoding name with the Column unit the annotations measure in.
  const struct {
    const char* name;
    Column unit;
  } encodings[] = {{"utf-8", Column::Bytes}, {"utf-16", Column::Utf16}, {"utf-32", Column::Characters}};
  for (const auto& encoding : encodings) {
    SCOPED_TRACE(encoding.name);
    // A new client per encoding, since the encoding is agreed once, at initialize.
    TestClient client;
    client.initialize({{"general", {{"positionEncodings", {encoding.name}}}}});
    client.open(kUri, kSource.code());

    // Two lenses are expected in document order. The test's principal sets näme to the string the
    // rule compares, so it passes, while no test expects a denial, which leaves the rule partially
    // covered.
    const Json lenses = client.request("textDocument/codeLens", {{"textDocument", document()}})["result"];
    const Json expected_lenses = Json::array(
        {{{"range", range_json(kSource.range("rule", encoding.unit))},
          {"command",
           {{"title", "partially covered: no test checks the negative case"},
            {"command", "lirn.runTests"},
            {"arguments", {kUri}}}}},
         {{"range", range_json(kSource.range("test", encoding.unit))},
          {"command", {{"title", "\u2713 passed"}, {"command", "lirn.runTests"}, {"arguments", {kUri}}}}}});
    EXPECT_EQ(lenses, expected_lenses);

    const Range comment = kSource.range("comment", encoding.unit);
    const Json folds = client.request("textDocument/foldingRange", {{"textDocument", document()}})["result"];
    EXPECT_EQ(folds, Json::array({{{"startLine", comment.start.line},
                                   {"endLine", comment.end.line},
                                   {"startCharacter", comment.start.character},
                                   {"endCharacter", comment.end.character},
                                   {"kind", "comment"}}}));

    // The unnamed point is the caret inside "näme"; the innermost selection must still be the
    // whole token.
    const Position cursor = kSource.point("", encoding.unit);
    const Json selection =
        client.request("textDocument/selectionRange",
                       {{"textDocument", document()},
                        {"positions", {{{"line", cursor.line}, {"character", cursor.character}}}}})["result"];
    // One position was sent, so exactly one selection chain comes back.
    ASSERT_EQ(selection.size(), 1u);
    EXPECT_EQ(selection[0]["range"], range_json(kSource.range("token", encoding.unit)));
    Json outermost = selection[0];
    while (outermost.contains("parent")) outermost = outermost["parent"];
    const Position end = kSource.position_of(kSource.code().size(), encoding.unit);
    EXPECT_EQ(outermost["range"], range_json(Range{{0, 0}, end}));
  }
}

TEST(EditorStructure, LineFoldingOnlyClientsGetLines) {
  TestClient client;
  client.initialize({{"textDocument", {{"foldingRange", {{"lineFoldingOnly", true}}}}}});
  client.open("file:///w/a.lirn", "mod lib {\n  actor A { id String }\n}\n");
  const Json folds =
      client.request("textDocument/foldingRange", {{"textDocument", {{"uri", "file:///w/a.lirn"}}}})["result"];
  // The closing brace stays visible: its line is not folded.
  EXPECT_EQ(folds, Json::parse(R"([{"startLine": 0, "endLine": 1}])"));
}

// Lenses come with their command already filled in, as there is no resolve step; the two commands
// are advertised in this order.
TEST(EditorStructure, RequestsAdvertisedAndNeverFailOnUnknownDocuments) {
  TestClient client;
  const Json capabilities = client.initialize()["capabilities"];
  EXPECT_EQ(capabilities["codeLensProvider"], (Json{{"resolveProvider", false}}));
  EXPECT_EQ(capabilities["foldingRangeProvider"], true);
  EXPECT_EQ(capabilities["selectionRangeProvider"], true);
  EXPECT_EQ(capabilities["executeCommandProvider"]["commands"],
            Json::array({"lirn.convertCedarToLirn", "lirn.runTests"}));
  // This document was never opened, and each request answers with a null result rather than an
  // error.
  const Json unknown{{"uri", "file:///w/closed.lirn"}};
  for (const char* method : {"textDocument/codeLens", "textDocument/foldingRange"}) {
    EXPECT_TRUE(client.request(method, {{"textDocument", unknown}})["result"].is_null()) << method;
  }
  EXPECT_TRUE(client.request("textDocument/selectionRange",
                             {{"textDocument", unknown}, {"positions", Json::array()}})["result"]
                  .is_null());
}

TEST(EditorStructure, RunTestsSendsTheResultsAgainAndRefreshesTheLenses) {
  // With and without refreshSupport, to show the refresh request depends on the client's ability.
  for (const bool refresh : {true, false}) {
    SCOPED_TRACE(refresh);
    TestClient client;
    client.initialize({{"workspace", {{"codeLens", {{"refreshSupport", refresh}}}}}});
    // Answers the server's refresh request so it does not stay pending.
    client.answer_requests("workspace/codeLens/refresh", [](const Json&) { return Json(); });
    client.open(kUri, kSource.code());
    // Opening already sends results once; waiting for them first keeps them apart from those the
    // command sends.
    ASSERT_FALSE(client.wait_for("lirn/testResults").is_null());
    const Json reply =
        client.request("workspace/executeCommand", {{"command", "lirn.runTests"}, {"arguments", {kUri}}});
    EXPECT_TRUE(reply.contains("result") && reply["result"].is_null());
    EXPECT_FALSE(client.wait_for("lirn/testResults", {}, 2).is_null());
    EXPECT_FALSE(client.wait_for("textDocument/publishDiagnostics", {}, 2).is_null());
    // Exactly one refresh when the client supports it, none otherwise.
    EXPECT_EQ(client.received("workspace/codeLens/refresh").size(), refresh ? 1u : 0u);
  }
}

// Each bad argument list (empty, a number, a closed document, an open .cedar file, text that is no
// URI) gets a null result and runs no tests; no refresh is sent although the client supports it.
TEST(EditorStructure, RunTestsWithBadArgumentsAnswersAndRunsNothing) {
  TestClient client;
  client.initialize({{"workspace", {{"codeLens", {{"refreshSupport", true}}}}}});
  client.open("file:///w/p.cedar", "permit(principal, action, resource);");
  for (const Json& arguments : {Json::array(), Json::array({42}), Json::array({"file:///w/closed.lirn"}),
                                Json::array({"file:///w/p.cedar"}), Json::array({"not a uri"})}) {
    const Json reply =
        client.request("workspace/executeCommand", {{"command", "lirn.runTests"}, {"arguments", arguments}});
    EXPECT_TRUE(reply.contains("result") && reply["result"].is_null()) << arguments;
  }
  EXPECT_TRUE(client.received("workspace/codeLens/refresh").empty());
}

}  // namespace
}  // namespace lirn::server
