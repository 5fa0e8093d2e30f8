// Imports read open documents first, whatever spelling of the file's URI the
// editor used, then the disk; anything else is a reason, never a crash.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "import_files.hpp"

namespace lirn::server {
namespace {

class ImportFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = std::filesystem::temp_directory_path() / ("lirn import é " + std::to_string(::getpid()));
    std::filesystem::create_directories(folder_ / "sub");
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }
  void write(const std::string& name, const std::string& text) { std::ofstream(folder_ / name) << text; }
  std::string uri(const std::string& name) const { return file_uri_of((folder_ / name).generic_string()); }

  std::filesystem::path folder_;
};

TEST_F(ImportFiles, UrisAndPathsRoundTrip) {
  const std::string path = "/tmp/a b/é😀#?%.lirn";
  EXPECT_EQ(file_uri_of(path), "file:///tmp/a%20b/%C3%A9%F0%9F%98%80%23%3F%25.lirn");
  EXPECT_EQ(file_path_of(file_uri_of(path)), path);
  EXPECT_EQ(file_path_of("untitled:Untitled-1"), std::nullopt);
}

TEST_F(ImportFiles, OpenTextFirstThenTheDisk) {
  write("lib.lirn", "on disk");
  write("sub/deep.lirn", "deep on disk");
  DocumentStore store;
  const FileImportResolver resolver(store);
  const std::string importer = uri("sub/main.lirn");

  auto read = resolver.resolve(importer, "../lib.lirn");
  ASSERT_TRUE(read) << read.error();
  EXPECT_EQ(read->uri, uri("lib.lirn"));
  EXPECT_EQ(*read->text, "on disk");

  // The editor spells the same file with other escapes: still the open text, under the editor's URI.
  std::string spelled = uri("lib.lirn");
  spelled.replace(spelled.find("%C3%A9"), 6, "%c3%a9");
  store.put(spelled, "in the editor");
  read = resolver.resolve(importer, "../lib.lirn");
  ASSERT_TRUE(read) << read.error();
  EXPECT_EQ(read->uri, spelled);
  EXPECT_EQ(*read->text, "in the editor");

  EXPECT_EQ(*resolver.resolve(importer, "./deep.lirn")->text, "deep on disk");
}

TEST_F(ImportFiles, ReasonsWhyAFileIsNotRead) {
  DocumentStore store;
  const FileImportResolver resolver(store);
  write("big.lirn", std::string(kFullAnalysisMaxBytes + 1, ' '));
  const struct {
    std::string importer;
    std::string path;
    std::string reason;
  } cases[] = {
      {uri("main.lirn"), "missing.lirn", "no such file"},
      {uri("main.lirn"), "sub", "not a regular file"},
      {uri("main.lirn"), "big.lirn", "larger than 4 MiB"},
      {"untitled:Untitled-1", "lib.lirn", "the importing document is not a file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const auto read = resolver.resolve(c.importer, c.path);
    ASSERT_FALSE(read);
    EXPECT_EQ(read.error(), c.reason);
  }
}

}  // namespace
}  // namespace lirn::server
