// Imports read from disk, the same way for the language server and the
// command-line tool: an import's path is taken relative to the importing
// file's folder, a file larger than kMaxImportedFileBytes is refused unread,
// and every file reached is kept parsed between analyses until it changes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include <tl/expected.hpp>

#include "lirn/files/local_files.hpp"
#include "lirn/ide/imports.hpp"

namespace lirn {

// An imported file is read for its declarations only, whatever its size
// up to this.
inline constexpr std::size_t kMaxImportedFileBytes = std::size_t{4} << 20;

// The file an import's `path` names from the importing file `importer`,
// normalised; or why it names none.
tl::expected<std::filesystem::path, std::string> import_target(const std::filesystem::path& importer,
                                                               std::string_view path);

// Imported files kept parsed, by path. A file read from disk is read again
// when its stamp (identity, size, modification time) changes; an editor's
// text is parsed again when it is another text (each revision of an open
// document is its own shared text, so the pointer tells them apart).
// Bounded in files and bytes, the least recently used dropped first.
// Thread-safe; a parse runs outside the lock.
class ImportedFileCache {
 public:
  static constexpr std::size_t kMaxFiles = 256;
  // Parsed, a file takes several times its text.
  static constexpr std::size_t kMaxBytes = std::size_t{16} << 20;

  // The file on disk at `path`, under the URI `uri`, or why it is not read.
  tl::expected<ImportSource, std::string> from_disk(const std::filesystem::path& path, const std::string& uri);
  // An editor's text for the file at `path`.
  ImportSource from_editor(const std::filesystem::path& path, ImportSource source);

  std::size_t size() const;

 private:
  struct Entry {
    std::optional<FileStamp> stamp;  // none for an editor's text
    std::shared_ptr<const ImportedFile> file;
    std::uint64_t last_use = 0;
  };
  std::shared_ptr<const ImportedFile> find(const std::string& key, const std::optional<FileStamp>& stamp,
                                           const ImportSource* editor);
  void keep(const std::string& key, const std::optional<FileStamp>& stamp, std::shared_ptr<const ImportedFile> file);

  mutable std::mutex mutex_;
  std::map<std::string, Entry> entries_;
  std::size_t bytes_ = 0;
  std::uint64_t clock_ = 0;
};

// Resolves imports of `file:` documents from disk through a cache.
// Subclasses put an editor's open texts in front of the disk.
class DiskImportResolver : public ImportResolver {
 public:
  tl::expected<ImportSource, std::string> resolve(const std::string& importer_uri,
                                                  const std::string& path) const override;

  const ImportedFileCache& cache() const { return cache_; }

 protected:
  // The editor's text of the file at `target` (normalised, "/" separators),
  // when it has one open; read before the disk.
  virtual std::optional<ImportSource> open_text(const std::string& target) const;

 private:
  mutable ImportedFileCache cache_;
};

}  // namespace lirn
