/*
 * Checks the local file helpers against tables of cases: which URIs give a local path, that a
 * path's file URI percent-encodes spaces, non-ASCII and reserved bytes and decodes back unchanged,
 * and what reason a size-bounded read gives for refusing a file. The bounded-read test builds its
 * files in a temporary folder and removes it at the end.
 */
#include "lirn/files/local_files.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace lirn {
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
    // Turning the path into a string lets an absent result and an expected path compare as one
    // optional.
    EXPECT_EQ(path ? std::optional<std::string>(path->string()) : std::nullopt, c.path);
  }
}

TEST(LocalFiles, UrisAndPathsRoundTrip) {
  const std::string path = "/tmp/a b/é😀#?%.lirn";
  EXPECT_EQ(file_uri_of(path), "file:///tmp/a%20b/%C3%A9%F0%9F%98%80%23%3F%25.lirn");
  EXPECT_EQ(file_path_of(file_uri_of(path)), path);
  EXPECT_EQ(file_path_of("untitled:Untitled-1"), std::nullopt);
}

TEST(LocalFiles, BoundedReadsSayWhyAFileIsNotRead) {
  // The process id keeps concurrent runs out of each other's folders.
  const auto folder = std::filesystem::temp_directory_path() / ("lirn bounded " + std::to_string(::getpid()));
  std::filesystem::create_directories(folder / "sub");
  std::ofstream(folder / "fits.lirn") << std::string(16, 'a');
  // Seventeen bytes is one past the bound of 16, while fits.lirn sits exactly at it, so the bound
  // admits a file of its own size.
  std::ofstream(folder / "big.lirn") << std::string(17, 'a');
  // The link reads as its target.
  std::filesystem::create_symlink(folder / "fits.lirn", folder / "link.lirn");
  const struct {
    const char* name;
    tl::expected<std::string, std::string> read;
  } cases[] = {
      {"fits.lirn", std::string(16, 'a')},
      {"link.lirn", std::string(16, 'a')},
      {"missing.lirn", tl::unexpected(std::string("no such file"))},
      {"sub", tl::unexpected(std::string("not a regular file"))},
      {"big.lirn", tl::unexpected(std::string("larger than 16 bytes"))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(read_bounded_file(folder / c.name, 16), c.read);
  }
  EXPECT_TRUE(read_bounded_file(folder / "big.lirn", std::size_t{1} << 20));
  // A zero bound refuses any non-empty file.
  EXPECT_EQ(read_bounded_file(folder / "big.lirn", 0).error(), "larger than 0 bytes");
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace lirn
