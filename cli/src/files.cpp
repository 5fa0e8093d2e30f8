#include "files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

namespace lirn::cli {
namespace fs = std::filesystem;

namespace {

std::string display(const fs::path& path) { return path.string(); }

std::string problem(const fs::path& path, std::string_view reason) {
  return display(path) + ": " + std::string(reason);
}

bool wanted(const fs::path& path, std::span<const DocumentKind> kinds) {
  const auto kind = file_kind(path);
  return kind && std::find(kinds.begin(), kinds.end(), *kind) != kinds.end();
}

std::string wanted_suffixes(std::span<const DocumentKind> kinds) {
  std::string text;
  for (std::size_t i = 0; i < kinds.size(); ++i) {
    if (i > 0) text += i + 1 == kinds.size() ? " or " : ", ";
    text += document_suffix(kinds[i]);
  }
  return text;
}

// Walks one folder tree with an explicit stack: an unreadable sub-folder is
// reported and skipped while the rest of the tree is still searched.
void search_folder(const fs::path& root, std::span<const DocumentKind> kinds, FileSet& out) {
  std::vector<fs::path> pending{root};
  while (!pending.empty()) {
    const fs::path folder = std::move(pending.back());
    pending.pop_back();
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    if (ec) {
      out.problems.push_back(problem(folder, ec.message()));
      continue;
    }
    for (; it != fs::directory_iterator(); it.increment(ec)) {
      std::error_code type_ec;
      const bool is_link = it->is_symlink(type_ec);
      if (it->is_directory(type_ec)) {
        if (!is_link) pending.push_back(it->path());
      } else if (wanted(it->path(), kinds)) {
        out.files.push_back(it->path());
      }
    }
    if (ec) out.problems.push_back(problem(folder, ec.message()));
  }
}

}  // namespace

std::optional<DocumentKind> file_kind(const fs::path& path) {
  return named_document_kind(path.filename().string());
}

FileSet collect_files(std::span<const std::string> arguments, std::span<const DocumentKind> kinds) {
  FileSet out;
  for (const auto& argument : arguments) {
    const fs::path path(argument);
    std::error_code ec;
    const auto status = fs::status(path, ec);
    if (fs::is_directory(status)) {
      search_folder(path, kinds, out);
    } else if (!fs::exists(fs::symlink_status(path, ec))) {
      out.problems.push_back(problem(path, error_text(ENOENT)));
    } else if (!wanted(path, kinds)) {
      out.problems.push_back(problem(path, "not a " + wanted_suffixes(kinds) + " file"));
    } else {
      // Existing files of the right kind; reading reports what else is wrong.
      out.files.push_back(path);
    }
  }
  // "./a.lirn" prints as "a.lirn", and one file named two ways is one file.
  for (auto& file : out.files) file = file.lexically_normal();
  std::sort(out.files.begin(), out.files.end());
  out.files.erase(std::unique(out.files.begin(), out.files.end()), out.files.end());
  return out;
}

std::string error_text(int error_number) {
  return std::system_category().message(error_number);
}

tl::expected<FileSnapshot, std::string> read_file(const fs::path& path) {
  // O_NONBLOCK so that a named pipe cannot hang the tool before the type
  // check below turns it away.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return tl::unexpected(problem(path, error_text(errno)));
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    const int error = errno;
    ::close(fd);
    return tl::unexpected(problem(path, S_ISREG(info.st_mode) ? error_text(error)
                                                               : "not a regular file"));
  }
  FileSnapshot snapshot;
  snapshot.identity = {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
  std::string& content = snapshot.text;
  // Sized once: growing by doubling would copy a large file several times.
  content.reserve(static_cast<std::size_t>(info.st_size));
  char buffer[1 << 16];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int error = errno;
      ::close(fd);
      return tl::unexpected(problem(path, error_text(error)));
    }
    if (n == 0) break;
    content.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return snapshot;
}

bool is_one_of(const fs::path& output, std::span<const fs::path> inputs) {
  return std::any_of(inputs.begin(), inputs.end(), [&](const fs::path& input) {
    std::error_code ec;
    return fs::equivalent(output, input, ec);
  });
}

namespace {

// A temporary file that removes itself unless it was put in place.
class TemporaryFile {
 public:
  TemporaryFile() = default;
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
  ~TemporaryFile() {
    if (fd_ >= 0) ::close(fd_);
    if (!path_.empty()) ::unlink(path_.c_str());
  }

  // Creates a file that did not exist before, named after the target.
  bool create(const fs::path& folder, const fs::path& target_name) {
    for (int attempt = 0; attempt < 100; ++attempt) {
      const fs::path candidate = folder / ("." + target_name.string() + ".tmp-" +
                                           std::to_string(::getpid()) + "-" +
                                           std::to_string(attempt));
      fd_ = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
      if (fd_ >= 0) {
        path_ = candidate;
        return true;
      }
      if (errno != EEXIST) return false;
    }
    return false;
  }

  bool write_all(std::string_view content) {
    while (!content.empty()) {
      const ssize_t n = ::write(fd_, content.data(), content.size());
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return false;
      content.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
  }

  bool finish() {
    const bool ok = ::fsync(fd_) == 0;
    const int closed = ::close(fd_);
    fd_ = -1;
    return ok && closed == 0;
  }

  int fd() const { return fd_; }
  const fs::path& path() const { return path_; }
  void release() { path_.clear(); }

 private:
  int fd_ = -1;
  fs::path path_;
};

// Why the target of a Replace may no longer be overwritten, if it may not.
std::optional<std::string> changed_since(const fs::path& destination, const FileSnapshot& snapshot) {
  const auto now = read_file(destination);
  if (!now) return "cannot read it again before replacing it: " + now.error();
  if (now->identity != snapshot.identity)
    return std::string("was replaced by another file while it was processed; left as it is");
  if (now->text != snapshot.text)
    return std::string("was changed while it was processed; left as it is");
  return std::nullopt;
}

// `already exists`, saying so when the name is a symbolic link to nothing:
// such a name looks free to a user who lists the folder's files.
std::string exists_message(const fs::path& target) {
  std::error_code ec;
  if (!fs::is_symlink(fs::symlink_status(target, ec)) || fs::exists(target, ec))
    return "already exists";
  return "already exists as a symbolic link to a missing file (" +
         fs::read_symlink(target, ec).string() + "); remove the link or write elsewhere";
}

void sync_folder(const fs::path& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);  // best effort: the data itself is already on disk
  ::close(fd);
}

}  // namespace

tl::expected<void, std::string> write_file_atomically(const fs::path& target,
                                                      std::string_view content, WriteMode mode,
                                                      const FileSnapshot* unchanged_since) {
  fs::path destination = target;
  struct stat existing {};
  if (mode == WriteMode::Replace) {
    std::error_code ec;
    destination = fs::canonical(target, ec);  // write through a symbolic link
    if (ec) return tl::unexpected(problem(target, ec.message()));
    if (::stat(destination.c_str(), &existing) != 0)
      return tl::unexpected(problem(target, error_text(errno)));
  }
  fs::path folder = destination.parent_path();
  if (folder.empty()) folder = ".";

  TemporaryFile temporary;
  if (!temporary.create(folder, destination.filename()))
    return tl::unexpected(problem(target, "cannot create a temporary file: " + error_text(errno)));
  if (mode == WriteMode::Replace && ::fchmod(temporary.fd(), existing.st_mode & 07777) != 0)
    return tl::unexpected(problem(target, error_text(errno)));
  if (!temporary.write_all(content) || !temporary.finish())
    return tl::unexpected(problem(target, error_text(errno)));

  if (mode == WriteMode::Replace) {
    // As late as possible: only the rename itself is left after this.
    if (unchanged_since) {
      if (auto changed = changed_since(destination, *unchanged_since))
        return tl::unexpected(problem(target, *changed));
    }
    if (::rename(temporary.path().c_str(), destination.c_str()) != 0)
      return tl::unexpected(problem(target, error_text(errno)));
    temporary.release();
  } else {
    // link() fails when the name exists, so a file created by someone else in
    // the meantime is never replaced.
    if (::link(temporary.path().c_str(), destination.c_str()) != 0) {
      const int error = errno;
      return tl::unexpected(
          problem(target, error == EEXIST ? exists_message(target) : error_text(error)));
    }
  }
  sync_folder(folder);
  return {};
}

}  // namespace lirn::cli
