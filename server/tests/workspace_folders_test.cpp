// Workspace folders: what initialize names (in the order of preference of
// the protocol's generations) and which folder holds a file.
#include "workspace_folders.hpp"

#include <gtest/gtest.h>

#include "protocol.hpp"

namespace lirn::server {
namespace {

// decode_initialize prefers workspaceFolders to rootUri and rootUri to rootPath; folder entries
// that lack a uri or are not objects are skipped, and rootPath becomes a percent-encoded file URI
// only when it is absolute.
TEST(WorkspaceFolders, InitializeNamesTheFoldersOrTheRoot) {
  const struct {
    const char* label;
    Json params;
    std::vector<std::string> folders;
  } cases[] = {
      {"folders win over the root",
       {{"rootUri", "file:///w"}, {"workspaceFolders", {{{"uri", "file:///a"}, {"name", "a"}}, {{"name", "no uri"}}, 7}}},
       {"file:///a"}},
      {"null folders leave the root", {{"rootUri", "file:///w"}, {"workspaceFolders", nullptr}}, {"file:///w"}},
      {"a path for older clients", {{"rootUri", nullptr}, {"rootPath", "/w/a b"}}, {"file:///w/a%20b"}},
      {"a relative path is no folder", {{"rootPath", "w"}}, {}},
      {"nothing opened", {{"rootUri", nullptr}}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const auto decoded = decode_initialize(c.params);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->workspace_folders, c.folders);
  }
  // A change naming only added folders, with no removed list, does not decode.
  EXPECT_FALSE(decode_workspace_folders_change(Json{{"added", Json::array()}}));
}

// Folders match whole path segments and the innermost match wins, so /w/apple belongs to /w; a
// trailing slash is ignored and a non-file folder never matches.
TEST(WorkspaceFolders, TheInnermostFolderHoldsAFile) {
  WorkspaceFolders folders;
  folders.set({"file:///w", "file:///w/app/", "untitled:x", "file:///other"});
  EXPECT_EQ(folders.folder_of("/w/app/p/x.cedar"), std::filesystem::path("/w/app"));
  EXPECT_EQ(folders.folder_of("/w/apple/x.cedar"), std::filesystem::path("/w"));
  EXPECT_EQ(folders.folder_of("/elsewhere/x.cedar"), std::nullopt);

  // change takes added then removed: /elsewhere is added, and /w/app and /w (written with a
  // trailing slash) are removed.
  folders.change({"file:///elsewhere"}, {"file:///w/app", "file:///w/"});
  EXPECT_EQ(folders.folder_of("/w/app/p/x.cedar"), std::nullopt);
  EXPECT_EQ(folders.folder_of("/elsewhere/x.cedar"), std::filesystem::path("/elsewhere"));
}

}  // namespace
}  // namespace lirn::server
