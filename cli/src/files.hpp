// File handling of the command-line tool: which files a command works on,
// reading them, and replacing or creating files without ever leaving a
// half-written one behind. Single-threaded use.
#pragma once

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

// The whole content of a file, or a message naming the path and the reason.
tl::expected<std::string, std::string> read_file(const std::filesystem::path& path);

enum class WriteMode {
  Replace,    // the target exists and is replaced; its permissions are kept
  CreateNew,  // the target must not exist yet
};

// Writes `content` to a temporary file in the target's folder, flushes it to
// disk and only then moves it into place, so a failure at any point leaves
// the target as it was. A symbolic link is kept and the file it points to is
// replaced. In CreateNew mode an existing target is refused, checked at the
// moment the file is put in place, not before.
tl::expected<void, std::string> write_file_atomically(const std::filesystem::path& target,
                                                      std::string_view content, WriteMode mode);

// The message of an error number, for reports.
std::string error_text(int error_number);

}  // namespace lirn::cli
