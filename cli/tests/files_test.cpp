/*
 * Tests the file helpers the commands share. collect_files turns path arguments into a sorted,
 * deduplicated FileSet of the wanted kinds plus problem lines. read_file refuses anything but a
 * regular file. write_file_atomically keeps links and permissions, honours CreateNew and Replace,
 * leaves no extra folder entry, and with a snapshot refuses a file changed since it was read.
 */
#include "files.hpp"

#include <sys/stat.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "support/tool_run.hpp"

namespace lirn::cli {
namespace {
namespace fs = std::filesystem;
using testing::ScratchFolder;

// Paths are made relative to the scratch folder, so the expectations do not depend on where it
// lives.
std::vector<std::string> names(const FileSet& set, const fs::path& base) {
  std::vector<std::string> out;
  for (const auto& file : set.files) out.push_back(fs::relative(file, base).string());
  return out;
}

TEST(CollectFiles, SearchesFoldersRecursivelyInSortedOrderByKind) {
  ScratchFolder scratch;
  // "lirn" carries the kind's name but no extension, and notes.txt has another extension. Neither
  // appears in any expected list.
  scratch.write({{"b.lirn", ""},
                 {"a/z.lirn", ""},
                 {"a/deep/er/y.cedar", ""},
                 {"a/s.cedarschema", ""},
                 {"a.lirn", ""},
                 {"notes.txt", ""},
                 {"lirn", ""}});
  // a/loop points back at a. No expected list contains a path under a/loop, and no problem is
  // reported, so the cycle is neither walked nor an error.
  fs::create_directory_symlink(scratch.path() / "a", scratch.path() / "a/loop");
  const fs::path base = scratch.path();
  const std::vector<std::string> folder{base.string()};

  struct Case {
    std::vector<DocumentKind> kinds;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      // Paths compare component by component: a folder's files come before
      // a sibling file whose name merely extends the folder's name.
      {{DocumentKind::Lirn}, {"a/z.lirn", "a.lirn", "b.lirn"}},
      {{DocumentKind::Lirn, DocumentKind::CedarPolicy, DocumentKind::CedarSchema},
       {"a/deep/er/y.cedar", "a/s.cedarschema", "a/z.lirn", "a.lirn", "b.lirn"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected.size());
    const FileSet set = collect_files(folder, c.kinds);
    EXPECT_TRUE(set.problems.empty());
    EXPECT_EQ(names(set, base), c.expected);
  }
}

TEST(CollectFiles, ReportsMissingAndUnwantedPathsAndDropsRepeats) {
  ScratchFolder scratch;
  scratch.write({{"a.lirn", ""}, {"x.cedar", ""}});
  const fs::path base = scratch.path();
  // a.lirn is named directly and again through the folder, yet appears once. x.cedar is only a
  // problem where it is named directly; inside the folder it is silently skipped.
  const std::vector<std::string> arguments{(base / "a.lirn").string(), base.string(),
                                           (base / "missing.lirn").string(),
                                           (base / "x.cedar").string()};
  const DocumentKind lirn_only[] = {DocumentKind::Lirn};
  const FileSet set = collect_files(arguments, lirn_only);
  EXPECT_EQ(names(set, base), std::vector<std::string>{"a.lirn"});
  ASSERT_EQ(set.problems.size(), 2u);
  // Problems keep the order of the arguments that caused them.
  EXPECT_EQ(set.problems[0], (base / "missing.lirn").string() + ": No such file or directory");
  EXPECT_EQ(set.problems[1], (base / "x.cedar").string() + ": not a .lirn file");
}

TEST(ReadFile, RefusesWhatIsNotARegularFile) {
  ScratchFolder scratch;
  const fs::path pipe = scratch.path() / "pipe.lirn";
  // A FIFO with no writer: opening it for reading would block, so refusing it keeps the test from
  // hanging.
  ASSERT_EQ(mkfifo(pipe.c_str(), 0644), 0);
  fs::create_directory(scratch.path() / "folder.lirn");
  // A dangling link reports the missing target, not "not a regular file".
  fs::create_symlink(scratch.path() / "gone", scratch.path() / "dangling.lirn");

  struct Case {
    std::string name;
    std::string reason;
  };
  const Case cases[] = {{"pipe.lirn", "not a regular file"},
                        {"folder.lirn", "not a regular file"},
                        {"dangling.lirn", "No such file or directory"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto result = read_file(scratch.path() / c.name);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), (scratch.path() / c.name).string() + ": " + c.reason);
  }
}

// Sorted names, so any leftover temporary file shows up as an extra entry.
std::vector<std::string> folder_entries(const fs::path& folder) {
  std::vector<std::string> out;
  for (const auto& entry : fs::directory_iterator(folder)) out.push_back(entry.path().filename());
  std::sort(out.begin(), out.end());
  return out;
}

TEST(WriteFileAtomically, ReplacesKeepingPermissionsAndSymbolicLinks) {
  ScratchFolder scratch;
  scratch.write({{"real/policy.lirn", "old"}});
  const fs::path real = scratch.path() / "real/policy.lirn";
  // A mode unlikely to be a default (0640), so keeping it shows the original permissions were
  // carried over.
  fs::permissions(real, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  fs::create_symlink(real, scratch.path() / "link.lirn");

  // Writing through the link changes the target's content while the path stays a symbolic link.
  ASSERT_TRUE(write_file_atomically(scratch.path() / "link.lirn", "new", WriteMode::Replace));
  EXPECT_TRUE(fs::is_symlink(scratch.path() / "link.lirn"));
  EXPECT_EQ(scratch.read("real/policy.lirn"), "new");
  EXPECT_EQ(fs::status(real).permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_EQ(folder_entries(scratch.path() / "real"), std::vector<std::string>{"policy.lirn"});
}

TEST(WriteFileAtomically, CreateNewNeverReplacesAndLeavesNoTemporaryFile) {
  ScratchFolder scratch;
  scratch.write({{"taken.lirn", "keep me"}});
  // CreateNew on an existing file fails with "already exists" and keeps the old content.
  const auto refused = write_file_atomically(scratch.path() / "taken.lirn", "x", WriteMode::CreateNew);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), (scratch.path() / "taken.lirn").string() + ": already exists");
  EXPECT_EQ(scratch.read("taken.lirn"), "keep me");

  ASSERT_TRUE(write_file_atomically(scratch.path() / "fresh.lirn", "made", WriteMode::CreateNew));
  EXPECT_EQ(scratch.read("fresh.lirn"), "made");
  EXPECT_EQ(folder_entries(scratch.path()), (std::vector<std::string>{"fresh.lirn", "taken.lirn"}));

  // A missing parent folder and Replace on an absent file both fail, and the folder listing
  // afterwards shows neither left a file behind.
  const auto no_folder =
      write_file_atomically(scratch.path() / "missing/out.lirn", "x", WriteMode::CreateNew);
  EXPECT_FALSE(no_folder);
  const auto no_target =
      write_file_atomically(scratch.path() / "absent.lirn", "x", WriteMode::Replace);
  EXPECT_FALSE(no_target);
  EXPECT_EQ(folder_entries(scratch.path()), (std::vector<std::string>{"fresh.lirn", "taken.lirn"}));
}

// What `lirn fmt` relies on when an editor saves the file while it formats:
// the replacement is refused once the file is not the one read, and the
// newer save survives.
TEST(WriteFileAtomically, RefusesToReplaceAFileChangedSinceItWasRead) {
  struct Case {
    std::string name;
    std::function<void(const fs::path&)> meanwhile;
    std::string reason;
  };
  const Case cases[] = {
      {"rewritten in place",
       [](const fs::path& file) { std::ofstream(file, std::ios::trunc) << "saved"; },
       "was changed while it was processed; left as it is"},
      {"replaced by a rename",
       [](const fs::path& file) {
         std::ofstream(file.string() + ".new") << "saved";
         fs::rename(file.string() + ".new", file);
       },
       "was replaced by another file while it was processed; left as it is"},
      {"removed", [](const fs::path& file) { fs::remove(file); }, "No such file or directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchFolder scratch;
    scratch.write({{"p.lirn", "old"}});
    const fs::path file = scratch.path() / "p.lirn";
    const auto snapshot = read_file(file);
    ASSERT_TRUE(snapshot);
    c.meanwhile(file);
    // Passing the snapshot taken before the change makes the write compare the file on disk with
    // what was read.
    const auto written = write_file_atomically(file, "formatted", WriteMode::Replace, &*snapshot);
    ASSERT_FALSE(written);
    EXPECT_THAT(written.error(), ::testing::StartsWith(file.string() + ": " + c.reason));
    // In the removed case there is nothing to compare; otherwise the newer save must survive.
    if (fs::exists(file)) {
      EXPECT_EQ(scratch.read("p.lirn"), "saved");
    }
    // One entry when the file exists, none after removal: the refused write neither leaves a
    // temporary file nor recreates the file.
    EXPECT_EQ(folder_entries(scratch.path()).size(), fs::exists(file) ? 1u : 0u);
  }

  // Control case: with the file unchanged since the snapshot, the same call succeeds and writes.
  ScratchFolder scratch;
  scratch.write({{"p.lirn", "old"}});
  const auto snapshot = read_file(scratch.path() / "p.lirn");
  ASSERT_TRUE(snapshot);
  EXPECT_TRUE(write_file_atomically(scratch.path() / "p.lirn", "formatted", WriteMode::Replace, &*snapshot));
  EXPECT_EQ(scratch.read("p.lirn"), "formatted");
}

}  // namespace
}  // namespace lirn::cli
