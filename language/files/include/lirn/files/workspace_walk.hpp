// A bounded search of a workspace folder for files of one suffix, for the
// features that read the author's other files (the Cedar schemas a policy's
// hover shows). Hidden folders and the usual folders of installed packages
// and build output are skipped, folder links are not entered (so a link
// cycle cannot trap the walk), and the walk stops at its bounds, keeping
// what it found. Pure function over the file system, thread-safe.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string_view>
#include <vector>

namespace lirn {

struct WalkBounds {
  std::size_t max_depth = 6;       // folders below the root entered
  std::size_t max_entries = 4000;  // entries listed in all
  std::size_t max_files = 16;      // files found
};

// The files under `root` whose names end in `suffix`, breadth first (the
// shallower first) and by name within a folder.
std::vector<std::filesystem::path> find_files(const std::filesystem::path& root, std::string_view suffix,
                                              const WalkBounds& bounds = {});

// Whether `path` is `folder` or lies under it, comparing whole path segments.
bool is_within(const std::filesystem::path& path, const std::filesystem::path& folder);

}  // namespace lirn
