// File handling of the command-line tool: which files a command works on,
// reading them, and replacing or creating files without ever leaving a
// half-written one behind. Single-threaded use.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <tl/expected.hpp>

#include "lirn/ide/document_kind.hpp"

namespace lirn::cli {

// The kind the file name's suffix states; none for any other name (unlike
// the editor, the tool reads no unnamed file as Lirn).
std::optional<DocumentKind> file_kind(const std::filesystem::path& path);

// The files a command works on, and what went wrong finding them.
struct FileSet {
  std::vector<std::filesystem::path> files;  // sorted, without repeats
  std::vector<std::string> problems;         // one message each, ready to print
};

// Expands the command's PATH arguments: a folder is searched recursively for
// files of the wanted kinds (symbolic links to folders are not followed, so a
// link cycle cannot trap the search); a file named directly must be of a
// wanted kind; a missing path is a problem.
FileSet collect_files(std::span<const std::string> arguments, std::span<const DocumentKind> kinds);

// Which file a name led to: a file replaced by a rename is another file even
// with the same name and content.
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

// A file's content and identity as they were when it was read.
struct FileSnapshot {
  std::string text;
  FileIdentity identity;
};

// The whole content of a file, or a message naming the path and the reason.
tl::expected<FileSnapshot, std::string> read_file(const std::filesystem::path& path);

enum class WriteMode {
  Replace,    // the target exists and is replaced; its permissions are kept
  CreateNew,  // the target must not exist yet
};

// Writes `content` to a temporary file in the target's folder, flushes it to
// disk and only then moves it into place, so a failure at any point leaves
// the target as it was. A symbolic link is kept and the file it points to is
// replaced. In CreateNew mode an existing target is refused, checked at the
// moment the file is put in place, not before; a dangling symbolic link there
// is named as such. With `unchanged_since` (Replace only) the target is read
// again right before the move and the write is refused if it is no longer the
// file of that snapshot or its content differs: someone saved it meanwhile.
tl::expected<void, std::string> write_file_atomically(const std::filesystem::path& target,
                                                      std::string_view content, WriteMode mode,
                                                      const FileSnapshot* unchanged_since = nullptr);

// Whether `output` names the same file as one of `inputs` (through symbolic
// or hard links); a name that does not exist names no input.
bool is_one_of(const std::filesystem::path& output, std::span<const std::filesystem::path> inputs);

// The message of an error number, for reports.
std::string error_text(int error_number);

}  // namespace lirn::cli
