// The workspace walk finds files breadth first within its bounds and never
// enters what it must skip: hidden and package folders, and folder links
// (one of them loops back to the root).
#include "lirn/files/workspace_walk.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

namespace lirn {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> relative(const std::vector<fs::path>& paths, const fs::path& root) {
  std::vector<std::string> out;
  for (const auto& path : paths) out.push_back(path.lexically_relative(root).generic_string());
  return out;
}

TEST(WorkspaceWalk, FindsFilesWithinItsBounds) {
  const fs::path root = fs::temp_directory_path() / ("lirn walk é " + std::to_string(::getpid()));
  for (const char* name : {"top.s", "a/b/c/deep.s", "a/near.s", "a/other.txt", ".git/hidden.s", "node_modules/p/x.s",
                           "z/last.s"}) {
    fs::create_directories((root / name).parent_path());
    std::ofstream(root / name) << "x";
  }
  fs::create_directory_symlink(root, root / "a" / "loop");
  fs::create_directory(root / "folder.s");

  EXPECT_EQ(relative(find_files(root, ".s"), root),
            (std::vector<std::string>{"top.s", "a/near.s", "z/last.s", "a/b/c/deep.s"}));
  EXPECT_EQ(relative(find_files(root, ".s", {.max_depth = 1}), root),
            (std::vector<std::string>{"top.s", "a/near.s", "z/last.s"}));
  EXPECT_EQ(relative(find_files(root, ".s", {.max_files = 2}), root), (std::vector<std::string>{"top.s", "a/near.s"}));
  // The root's six entries and no more.
  EXPECT_EQ(relative(find_files(root, ".s", {.max_entries = 6}), root), (std::vector<std::string>{"top.s"}));
  fs::remove_all(root);
}

TEST(WorkspaceWalk, WithinComparesWholeSegments) {
  EXPECT_TRUE(is_within("/w/app/p.cedar", "/w/app"));
  EXPECT_TRUE(is_within("/w/app/p.cedar", "/w/app/"));
  EXPECT_TRUE(is_within("/w/app", "/w/app"));
  EXPECT_FALSE(is_within("/w/apple/p.cedar", "/w/app"));
  EXPECT_FALSE(is_within("/w", "/w/app"));
}

}  // namespace
}  // namespace lirn
