#include "uri.hpp"

#include <gtest/gtest.h>

namespace lirn::server {
namespace {

TEST(ParseUri, AbsoluteUrisAndTheirPaths) {
  struct Case {
    std::string_view text;
    std::optional<std::string_view> path;  // nullopt: refused
  };
  const Case cases[] = {
      {"file:///home/me/a.cedar", "/home/me/a.cedar"},
      {"file:///home/me/my%20policies/a.cedar", "/home/me/my%20policies/a.cedar"},
      {"file://server/share/a.cedar", "/share/a.cedar"},
      {"untitled:Untitled-1", "Untitled-1"},
      {"http://[::1]:8080/x.cedar?v=1#top", "/x.cedar"},
      {"vscode-vfs://github/org/repo/a.cedar", "/org/repo/a.cedar"},
      {"", std::nullopt},
      {"a.cedar", std::nullopt},
      {"/home/me/a.cedar", std::nullopt},
      {"1file:///a", std::nullopt},
      {"file:///a b.cedar", std::nullopt},
      {"http://[::1/x", std::nullopt},
      {"http://host:port/x", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto uri = parse_uri(c.text);
    ASSERT_EQ(uri.has_value(), c.path.has_value());
    if (!uri) continue;
    EXPECT_EQ(uri->text, c.text);
    EXPECT_EQ(uri->path, *c.path);
  }
}

}  // namespace
}  // namespace lirn::server
