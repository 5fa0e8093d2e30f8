// Runs the built `lirn` binary in a folder and captures what it prints, and
// lays out fixture folders from (relative path, content) tables.
#pragma once

#include <filesystem>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace lirn::cli::testing {

struct ToolRun {
  int status = -1;
  std::string out;
  std::string err;
};

// `arguments` are passed as they are (no shell); stdin is empty. Standard
// output goes to `out_file` instead of `out` when one is given.
ToolRun run_lirn(const std::filesystem::path& folder, const std::vector<std::string>& arguments,
                 const std::filesystem::path& out_file = {});

// A fresh folder under the system's temporary folder, removed on
// destruction.
class ScratchFolder {
 public:
  ScratchFolder();
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // Writes each file, creating folders as needed.
  void write(std::initializer_list<std::pair<std::string, std::string>> files) const;
  std::string read(const std::string& relative) const;

 private:
  std::filesystem::path path_;
};

}  // namespace lirn::cli::testing
