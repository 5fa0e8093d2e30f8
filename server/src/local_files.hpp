// The few reads of the editor's files the server makes itself: the folder
// listing behind import completion and the Cedar schemas beside a policy.
// Every read is bounded (entries listed, bytes read), never follows a URI
// that is not a local `file:` URI, and reports a failure as nothing. Pure
// functions over the file system, thread-safe.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace lirn::server {

// The local path of a `file:` URI (percent-decoded); nothing for any other.
std::optional<std::filesystem::path> local_path(const std::string& uri);

struct ListedEntry {
  std::string name;
  bool directory = false;
};

// At most `limit` entries of `folder`, in the order the system gives them;
// empty when it cannot be read.
std::vector<ListedEntry> list_folder(const std::filesystem::path& folder, std::size_t limit);

// The file's bytes when it is a regular file of at most `max_bytes`.
std::optional<std::string> read_small_file(const std::filesystem::path& file, std::size_t max_bytes);

}  // namespace lirn::server
