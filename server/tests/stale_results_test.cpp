// Results computed from a text that is no longer current must never reach
// the editor, or it could end up showing diagnostics of an older text.
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "lirn_language_server.hpp"

namespace lirn::server {
namespace {

struct Captured {
  std::mutex mutex;
  std::vector<std::string> writes;
};

TEST(StaleResults, OnlyTheCurrentRevisionIsPublished) {
  Captured out;
  jsonrpc::Connection connection([](char*, std::size_t) -> std::size_t { return 0; },
                                 [&out](jsonrpc::MessagePieces pieces) {
                                   std::lock_guard lock(out.mutex);
                                   out.writes.push_back(jsonrpc::joined(pieces));
                                   return true;
                                 });
  LirnLanguageServer server(connection);
  const std::string uri = "file:///a.lirn";
  const auto publish = [&](std::uint64_t revision) {
    return server.notify_if_current(uri, revision, "textDocument/publishDiagnostics",
                                    {{"uri", uri}, {"diagnostics", Json::array()}});
  };

  const auto first = server.documents().put(uri, "allow a;");
  const auto second = server.documents().put(uri, "allow b;");
  const auto other = server.documents().put("file:///b.lirn", "deny c;");
  EXPECT_FALSE(publish(first));  // overtaken by the second text
  EXPECT_TRUE(publish(second));  // another document's change does not matter
  EXPECT_NE(other, second);
  server.documents().remove(uri);
  EXPECT_FALSE(publish(second));  // closed
  const auto reopened = server.documents().put(uri, "allow b;");
  EXPECT_FALSE(publish(second));  // same text, but a new revision
  EXPECT_TRUE(publish(reopened));
  EXPECT_EQ(out.writes.size(), 2u);
}

}  // namespace
}  // namespace lirn::server
