/*
 * Tests parse_uri, which keeps the whole text and takes the path after any authority without
 * percent-decoding it, refusing text without a valid scheme, with a space, or with a broken
 * authority. Also tests file_name and sibling_uri, which swap only the last path segment, keeping
 * scheme, authority and folder and dropping query and fragment.
 */
#include "uri.hpp"

#include <gtest/gtest.h>

namespace lirn::server {
namespace {

TEST(ParseUri, AbsoluteUrisAndTheirPaths) {
  struct Case {
    std::string_view text;
    std::optional<std::string_view> path;  // nullopt: refused
  };
  // The authority is stripped from the path whatever its form: a host, a bracketed IPv6 address
  // with a port, or the first segment of a non-file scheme; query and fragment are dropped.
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

// The conversion command's target: the file name replaced, everything that
// says where the file lives kept.
TEST(ParseUri, SiblingKeepsSchemeAuthorityAndFolder) {
  struct Case {
    std::string_view text;
    std::string_view file_name;
    std::string_view sibling;  // for the name "new.lirn"
    std::string_view sibling_path;
  };
  // Only the last path segment is the file name, so ".cedar" in a folder, host or query is left
  // alone; with no path the name is empty and the sibling gets a leading slash.
  const Case cases[] = {
      {"file:///w/x.cedar", "x.cedar", "file:///w/new.lirn", "/w/new.lirn"},
      {"file:///w/dir.cedar/x.cedar", "x.cedar", "file:///w/dir.cedar/new.lirn", "/w/dir.cedar/new.lirn"},
      {"file://evil.cedar.example.com/share/x.cedar", "x.cedar",
       "file://evil.cedar.example.com/share/new.lirn", "/share/new.lirn"},
      {"file://host.cedar", "", "file://host.cedar/new.lirn", "/new.lirn"},
      {"http://[::1]:8080/a/x.cedar?v=.cedar#top", "x.cedar", "http://[::1]:8080/a/new.lirn", "/a/new.lirn"},
      {"untitled:x.cedar", "x.cedar", "untitled:new.lirn", "new.lirn"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto uri = parse_uri(c.text);
    ASSERT_TRUE(uri);
    EXPECT_EQ(file_name(*uri), c.file_name);
    const Uri sibling = sibling_uri(*uri, "new.lirn");
    EXPECT_EQ(sibling.text, c.sibling);
    EXPECT_EQ(sibling.path, c.sibling_path);
  }
}

}  // namespace
}  // namespace lirn::server
