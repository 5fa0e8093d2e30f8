// Imports read open documents first, whatever spelling of the file's URI the
// editor used, then the disk (whose reasons and cache lirn/files tests).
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

}  // namespace
}  // namespace lirn::server
