// The editor's workspace folders, as local paths: set at initialize and
// changed by workspace/didChangeWorkspaceFolders. Features that read the
// author's other files look in the folder that holds the document.
// Thread-safe.
#pragma once

#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace lirn::server {

class WorkspaceFolders {
 public:
  // Folders that are not local `file:` URIs are left out.
  void set(const std::vector<std::string>& uris);
  void change(const std::vector<std::string>& added, const std::vector<std::string>& removed);

  // The innermost folder that holds `path`; none when no folder does.
  std::optional<std::filesystem::path> folder_of(const std::filesystem::path& path) const;

 private:
  mutable std::mutex mutex_;
  std::vector<std::filesystem::path> folders_;
};

}  // namespace lirn::server
