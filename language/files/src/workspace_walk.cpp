#include "lirn/files/workspace_walk.hpp"

#include <algorithm>
#include <array>
#include <string>
#include <system_error>
#include <utility>

namespace lirn {
namespace {

// Folders that hold installed packages, build output or version control
// data, never the author's own files, and are often huge.
bool skipped_folder(const std::string& name) {
  static constexpr std::array<std::string_view, 6> kSkipped = {"node_modules", "bower_components", "target",
                                                               "dist",         "build",            "__pycache__"};
  return name.starts_with('.') || std::find(kSkipped.begin(), kSkipped.end(), name) != kSkipped.end();
}

struct Listed {
  std::string name;
  bool folder = false;  // a real folder, not a link to one
  bool file = false;
};

// At most `budget` entries of `folder`, taken off the budget, by name.
std::vector<Listed> list(const std::filesystem::path& folder, std::size_t& budget) {
  std::vector<Listed> out;
  std::error_code error;
  std::filesystem::directory_iterator it(folder, error);
  for (; !error && it != std::filesystem::directory_iterator() && budget > 0; it.increment(error), --budget) {
    std::error_code kind_error;
    const bool link = it->is_symlink(kind_error);
    out.push_back({it->path().filename().string(), !link && it->is_directory(kind_error),
                   it->is_regular_file(kind_error)});
  }
  std::sort(out.begin(), out.end(), [](const Listed& a, const Listed& b) { return a.name < b.name; });
  return out;
}

}  // namespace

std::vector<std::filesystem::path> find_files(const std::filesystem::path& root, std::string_view suffix,
                                              const WalkBounds& bounds) {
  std::vector<std::filesystem::path> found;
  std::vector<std::filesystem::path> level{root};
  std::size_t budget = bounds.max_entries;
  for (std::size_t depth = 0; !level.empty() && depth <= bounds.max_depth; ++depth) {
    std::vector<std::filesystem::path> next;
    for (const auto& folder : level) {
      for (const Listed& entry : list(folder, budget)) {
        if (entry.folder && !skipped_folder(entry.name)) next.push_back(folder / entry.name);
        if (!entry.file || !entry.name.ends_with(suffix)) continue;
        found.push_back(folder / entry.name);
        if (found.size() == bounds.max_files) return found;
      }
    }
    level = std::move(next);
  }
  return found;
}

bool is_within(const std::filesystem::path& path, const std::filesystem::path& folder) {
  auto inside = path.begin();
  for (auto part = folder.begin(); part != folder.end(); ++part, ++inside) {
    // A trailing "/" leaves an empty last segment, which matches anything.
    if (part->empty()) continue;
    if (inside == path.end() || *inside != *part) return false;
  }
  return true;
}

}  // namespace lirn
