/*
 * Checks that local_path turns only file URIs with an empty or localhost authority into a
 * percent-decoded path, dropping query and fragment, and refuses other schemes, remote hosts, a
 * bare "file:" and an encoded NUL.
 */
#include "local_files.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace lirn::server {
namespace {

TEST(LocalFiles, OnlyLocalFileUrisHaveAPath) {
  struct Case {
    const char* uri;
    std::optional<std::string> path;
  };
  const std::vector<Case> cases = {
      {"file:///w/a%20b.lirn", "/w/a b.lirn"},
      {"file://localhost/w/x.lirn", "/w/x.lirn"},
      {"file:///w/x.lirn?query#part", "/w/x.lirn"},
      {"file:///w/%C3%A9%", "/w/é%"},  // a lone "%" stays as written
      {"file:///w/a%00b", std::nullopt},  // a NUL would cut the path short
      {"file://server/share/x.lirn", std::nullopt},
      {"untitled:Untitled-1", std::nullopt},
      {"file:", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.uri);
    const auto path = local_path(c.uri);
    // The returned path is compared as a string, so a refused URI and an expected nullopt compare
    // equal.
    EXPECT_EQ(path ? std::optional<std::string>(path->string()) : std::nullopt, c.path);
  }
}

}  // namespace
}  // namespace lirn::server
