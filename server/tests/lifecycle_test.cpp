// The end of a session: `exit` or the end of the input drops the analyses
// still queued, so the process ends promptly however much was typed.
#include <gtest/gtest.h>

#include "lirn/testing/lirn_generator.hpp"
#include "support/test_client.hpp"

namespace lirn::server {
namespace {

using testing::TestClient;
using namespace std::chrono_literals;

// ThreadSanitizer makes every thread many times slower, the reader that
// takes these large messages apart too: the bounds grow with it, so that
// they still tell a prompt exit from one that waits for every analysis.
#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define LIRN_UNDER_TSAN 1
#endif
#endif
#if defined(__SANITIZE_THREAD__) || defined(LIRN_UNDER_TSAN)
constexpr int kSlowdown = 10;
#else
constexpr int kSlowdown = 1;
#endif

// Enough queued work to keep four workers busy for many seconds.
void queue_many_analyses(TestClient& client) {
  const std::string text = lirn::bench::generate_lirn(200 * 1024);
  for (int i = 0; i < 40; ++i) {
    client.notify("textDocument/didOpen", {{"textDocument",
                                            {{"uri", "file:///w/f" + std::to_string(i) + ".lirn"},
                                             {"languageId", "lirn"},
                                             {"version", 1},
                                             {"text", text}}}});
  }
}

TEST(Lifecycle, ExitDropsQueuedAnalyses) {
  TestClient client;
  client.initialize();
  queue_many_analyses(client);
  EXPECT_TRUE(client.request("shutdown", nullptr, kSlowdown * 5s).contains("result"));
  const auto started = std::chrono::steady_clock::now();
  client.notify("exit", nullptr);
  EXPECT_EQ(client.finish(), 0);
  EXPECT_LT(std::chrono::steady_clock::now() - started, kSlowdown * 3s);
  EXPECT_LT(client.received("textDocument/publishDiagnostics").size(), 40u);
}

TEST(Lifecycle, EndOfInputDropsQueuedAnalysesButAnswersQueuedRequests) {
  TestClient client;
  client.initialize();
  queue_many_analyses(client);
  client.send_raw(jsonrpc::frame_message(R"({"jsonrpc":"2.0","id":"last","method":"textDocument/completion"})"));
  const auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(client.finish(), 0);
  EXPECT_LT(std::chrono::steady_clock::now() - started, kSlowdown * 3s);
  EXPECT_LT(client.received("textDocument/publishDiagnostics").size(), 40u);
  EXPECT_TRUE(client.answered("last"));
}

}  // namespace
}  // namespace lirn::server
