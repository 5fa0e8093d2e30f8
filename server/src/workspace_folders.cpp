/*
 * Holds the workspace folders as normalised absolute local paths under one mutex. `set` replaces
 * the whole list, `change` removes and then adds folders without duplicates, and `folder_of` picks
 * the deepest stored folder that contains a path. URIs that give no absolute local path are
 * dropped without error.
 */
#include "workspace_folders.hpp"

#include <algorithm>
#include <iterator>

#include "lirn/files/local_files.hpp"
#include "lirn/files/workspace_walk.hpp"

namespace lirn::server {
namespace {

std::optional<std::filesystem::path> folder_path(const std::string& uri) {
  auto path = local_path(uri);
  if (!path || !path->is_absolute()) return std::nullopt;
  // "file:///w/" and "file:///w" name one folder.
  auto normal = path->lexically_normal();
  // "/w/" normalises to a path with an empty file name, and its parent "/w" is what gets stored.
  // The root is kept as it is.
  if (!normal.has_filename() && normal != normal.root_path()) normal = normal.parent_path();
  return normal;
}

}  // namespace

void WorkspaceFolders::set(const std::vector<std::string>& uris) {
  std::lock_guard lock(mutex_);
  folders_.clear();
  for (const auto& uri : uris) {
    if (auto path = folder_path(uri)) folders_.push_back(std::move(*path));
  }
}

void WorkspaceFolders::change(const std::vector<std::string>& added, const std::vector<std::string>& removed) {
  std::lock_guard lock(mutex_);
  for (const auto& uri : removed) {
    // Removals run before additions, so a folder named in both lists ends up present.
    if (const auto path = folder_path(uri)) std::erase(folders_, *path);
  }
  for (const auto& uri : added) {
    const auto path = folder_path(uri);
    if (path && std::find(folders_.begin(), folders_.end(), *path) == folders_.end()) folders_.push_back(*path);
  }
}

std::optional<std::filesystem::path> WorkspaceFolders::folder_of(const std::filesystem::path& path) const {
  std::lock_guard lock(mutex_);
  std::optional<std::filesystem::path> best;
  for (const auto& folder : folders_) {
    if (!is_within(path, folder)) continue;
    // Depth is the number of path elements: for "/w/sub/a.lirn", "/w/sub" beats "/w". With the
    // strict ">", a tie keeps the folder found first.
    if (!best || std::distance(folder.begin(), folder.end()) > std::distance(best->begin(), best->end())) best = folder;
  }
  return best;
}

}  // namespace lirn::server
