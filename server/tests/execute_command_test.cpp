// The conversion command asks the editor to create the new file and shows
// the outcome once the editor answers; no worker waits for that answer.
#include <gtest/gtest.h>

#include "support/test_client.hpp"

namespace lirn::server {
namespace {

using testing::TestClient;
using namespace std::chrono_literals;

const std::string kPolicy = "file:///w/p.cedar";

Json convert(TestClient& client, std::chrono::milliseconds timeout = 5s) {
  return client.request("workspace/executeCommand",
                        {{"command", "lirn.convertCedarToLirn"}, {"arguments", {kPolicy}}}, timeout);
}

TEST(ExecuteCommand, TheMessageFollowsTheEditorsAnswer) {
  struct Case {
    Json answer;
    Json shown;
  };
  const Case cases[] = {
      {{{"applied", true}}, {{"type", 3}, {"message", "Converted to /w/p-converted.lirn"}}},
      {{{"applied", false}, {"failureReason", "exists"}},
       {{"type", 1}, {"message", "Failed to create the converted file: exists"}}},
      {{{"applied", false}}, {{"type", 1}, {"message", "Failed to create the converted file"}}},
      {Json(), {{"type", 1}, {"message", "Failed to create the converted file: unexpected answer"}}},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    TestClient client;
    client.initialize();
    client.open(kPolicy, "permit(principal, action, resource);");
    client.answer_requests("workspace/applyEdit", [&](const Json&) { return cases[i].answer; });
    EXPECT_TRUE(convert(client)["result"].is_null());
    EXPECT_EQ(client.wait_for("window/showMessage"), cases[i].shown) << i;
  }
}

TEST(ExecuteCommand, AnEditorThatNeverAnswersHoldsNoWorker) {
  TestClient client;
  client.initialize();
  client.open(kPolicy, "permit(principal, action, resource);");
  // More commands than workers; each is answered at once all the same.
  for (int i = 0; i < 8; ++i) EXPECT_TRUE(convert(client, 1s)["result"].is_null());
  EXPECT_EQ(client.received("workspace/applyEdit").size(), 8u);
  EXPECT_TRUE(client.received("window/showMessage").empty());
  // The session ends with the requests unanswered: failures, not successes.
  client.finish();
  for (const auto& shown : client.received("window/showMessage")) EXPECT_EQ(shown["type"], 1);
}

}  // namespace
}  // namespace lirn::server
