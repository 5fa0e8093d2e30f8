// The few reads of the editor's files the tools make themselves: imported
// files, the folder listing behind import completion and the Cedar schemas
// of a policy's workspace. Every read is bounded (entries listed, bytes
// read), never follows a URI that is not a local `file:` URI, and reports a
// failure as a value. Pure functions over the file system, thread-safe.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <tl/expected.hpp>

namespace lirn {

// The local path of a `file:` URI (percent-decoded); nothing for any other.
std::optional<std::filesystem::path> local_path(const std::string& uri);

// The same as text with "/" separators; nothing for other URIs.
std::optional<std::string> file_path_of(std::string_view uri);

// The `file:` URI of an absolute path, percent-encoded as editors write it.
std::string file_uri_of(std::string_view path);

struct ListedEntry {
  std::string name;
  bool directory = false;
};

// At most `limit` entries of `folder`, in the order the system gives them;
// empty when it cannot be read.
std::vector<ListedEntry> list_folder(const std::filesystem::path& folder, std::size_t limit);

// What tells one state of a file from another without reading it: a file
// replaced by a rename has another inode, an edit in place another size or
// modification time.
struct FileStamp {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::uint64_t size = 0;
  std::int64_t modified_ns = 0;
  friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

// The stamp of a regular file of at most `max_bytes`, or why it is not one
// to read: "no such file", "not a regular file", "larger than 4 MiB".
tl::expected<FileStamp, std::string> stamp_for_reading(const std::filesystem::path& file, std::size_t max_bytes);

// The bytes of a regular file of at most `max_bytes`, or why not (the
// reasons above, or "cannot be read").
tl::expected<std::string, std::string> read_bounded_file(const std::filesystem::path& file, std::size_t max_bytes);

}  // namespace lirn
