// Imports read from disk: relative to the importer, refused with a reason,
// and kept parsed only while the file (or the editor's text) stays the same.
#include "lirn/files/disk_imports.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "lirn/ide/document_analysis.hpp"

namespace lirn {
namespace {

namespace fs = std::filesystem;

// Each test gets its own folder under the temp directory, named with the process id. The name
// holds a space and a non-ASCII letter, so URI encoding and decoding are exercised both ways.
class DiskImports : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("lirn disk imports é " + std::to_string(::getpid()));
    fs::create_directories(folder_ / "sub");
  }
  void TearDown() override { fs::remove_all(folder_); }
  // Writes through a temporary ofstream, which is closed and flushed at the end of the statement.
  void write(const std::string& name, const std::string& text) { std::ofstream(folder_ / name) << text; }
  // URIs are built with file_uri_of, the encoder the resolver uses for disk targets, so URI
  // equality compares like with like.
  std::string uri(const std::string& name) const { return file_uri_of((folder_ / name).generic_string()); }

  fs::path folder_;
};

TEST_F(DiskImports, ReasonsWhyAFileIsNotRead) {
  const DiskImportResolver resolver;
  // One byte over the bound, so stamp_for_reading refuses the file by size without reading it.
  write("big.lirn", std::string(kMaxImportedFileBytes + 1, ' '));
  // Each case is an importer URI, an import path and the exact reason expected; the "sub" folder
  // made in SetUp is the non-regular file.
  const struct {
    std::string importer;
    std::string path;
    std::string reason;
  } cases[] = {
      {uri("main.lirn"), "missing.lirn", "no such file"},
      {uri("main.lirn"), "sub", "not a regular file"},
      {uri("main.lirn"), "big.lirn", "larger than 4 MiB"},
      {uri("main.lirn"), "", "the path is empty"},
      {uri("main.lirn"), std::string("a\0b", 3), "the path holds a NUL byte"},
      {"untitled:Untitled-1", "lib.lirn", "the importing document is not a file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const auto read = resolver.resolve(c.importer, c.path);
    ASSERT_FALSE(read);
    EXPECT_EQ(read.error(), c.reason);
  }
}

TEST_F(DiskImports, AFileIsParsedAgainOnlyWhenItChanged) {
  write("lib.lirn", "mod m { actor A; }\n");
  const DiskImportResolver resolver;
  const std::string importer = uri("sub/main.lirn");
  const auto first = resolver.resolve(importer, "../lib.lirn");
  ASSERT_TRUE(first) << first.error();
  EXPECT_EQ(first->uri, uri("lib.lirn"));
  ASSERT_NE(first->parsed, nullptr);
  // Same stamp and URI, so the second resolve returns the very same parsed object from the cache.
  EXPECT_EQ(resolver.resolve(importer, "../lib.lirn")->parsed, first->parsed);

  // Edited in place to a text of the same size: the modification time tells.
  write("lib.lirn", "mod m { actor B; }\n");
  // The new text has the same length, so the time is pushed a second ahead to make the stamp
  // differ even on coarse clocks.
  fs::last_write_time(folder_ / "lib.lirn", fs::last_write_time(folder_ / "lib.lirn") + std::chrono::seconds(1));
  const auto edited = resolver.resolve(importer, "../lib.lirn");
  ASSERT_TRUE(edited);
  EXPECT_EQ(*edited->text, "mod m { actor B; }\n");
  EXPECT_EQ(edited->parsed->modules.size(), 1u);

  // Replaced by a rename with the same time: another file all the same.
  write("other.lirn", "mod m { actor C; }\n");
  // Copying lib.lirn's time leaves size and time equal, so only the inode shows that the file is
  // another one.
  fs::last_write_time(folder_ / "other.lirn", fs::last_write_time(folder_ / "lib.lirn"));
  fs::rename(folder_ / "other.lirn", folder_ / "lib.lirn");
  EXPECT_EQ(*resolver.resolve(importer, "../lib.lirn")->text, "mod m { actor C; }\n");

  fs::remove(folder_ / "lib.lirn");
  // After removal the stamp fails before any cache lookup.
  EXPECT_EQ(resolver.resolve(importer, "../lib.lirn").error(), "no such file");
}

// The editor's text of one file, replaced by each test step.
class EditorResolver : public DiskImportResolver {
 public:
  std::shared_ptr<const std::string> text;
  std::string path;

 protected:
  // Text is served only for the exact normalised target path, and only while a text is set.
  std::optional<ImportSource> open_text(const std::string& target) const override {
    if (target != path || !text) return std::nullopt;
    // No parse is given, so from_editor looks one up or parses the text.
    return ImportSource{file_uri_of(target), text};
  }
};

TEST_F(DiskImports, AnEditorsTextIsParsedOncePerRevision) {
  write("lib.lirn", "on disk\n");
  EditorResolver resolver;
  resolver.path = (folder_ / "lib.lirn").generic_string();
  resolver.text = std::make_shared<const std::string>("mod m { actor A; }\n");
  const auto first = resolver.resolve(uri("main.lirn"), "lib.lirn");
  ASSERT_TRUE(first);
  EXPECT_EQ(*first->text, *resolver.text);
  // The same shared text pointer, so the parse is reused.
  EXPECT_EQ(resolver.resolve(uri("main.lirn"), "lib.lirn")->parsed, first->parsed);

  // A new shared string makes the pointer differ and forces a fresh parse.
  resolver.text = std::make_shared<const std::string>("mod m { actor B; }\n");
  const auto next = resolver.resolve(uri("main.lirn"), "lib.lirn");
  EXPECT_EQ(*next->parsed->text, *resolver.text);

  // Closed: the disk again.
  resolver.text = nullptr;
  // With no text the resolver reads the disk, and that entry replaces the editor's under the same
  // key.
  EXPECT_EQ(*resolver.resolve(uri("main.lirn"), "lib.lirn")->text, "on disk\n");
}

TEST_F(DiskImports, TheCacheKeepsABoundedNumberOfFiles) {
  const DiskImportResolver resolver;
  // kMaxFiles + 1 empty files: the last keep evicts the least recently used one, leaving exactly
  // kMaxFiles, since the byte bound is never reached.
  for (std::size_t i = 0; i <= ImportedFileCache::kMaxFiles; ++i) {
    write("f" + std::to_string(i) + ".lirn", "");
    ASSERT_TRUE(resolver.resolve(uri("main.lirn"), "f" + std::to_string(i) + ".lirn"));
  }
  EXPECT_EQ(resolver.cache().size(), ImportedFileCache::kMaxFiles);
}

}  // namespace
}  // namespace lirn
