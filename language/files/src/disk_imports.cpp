/*
 * Resolves an import to a parsed file through a shared cache. resolve turns the importing `file:`
 * URI into a local path and joins the import path to that path's folder. It then asks the subclass
 * hook open_text for an editor's copy before falling back to the disk. from_disk stamps the file
 * first and reuses a cached parse only when the stamp and URI match; otherwise it reads, parses
 * and keeps the file. from_editor reuses a parse only for an unstamped entry holding the same text
 * pointer and URI. find and keep each hold the mutex only briefly, so the parse between them runs
 * unlocked.
 */
#include "lirn/files/disk_imports.hpp"

#include <algorithm>

#include "lirn/ide/document_analysis.hpp"

namespace lirn {

tl::expected<std::filesystem::path, std::string> import_target(const std::filesystem::path& importer,
                                                               std::string_view path) {
  if (path.empty()) return tl::unexpected(std::string("the path is empty"));
  // A path with a NUL byte is refused here, before it reaches stat, which reads the path as a C
  // string and would stop at the NUL.
  if (path.find('\0') != std::string_view::npos) return tl::unexpected(std::string("the path holds a NUL byte"));
  // Joining and then lexically_normal folds ".." without touching the disk: importer
  // /w/sub/main.lirn with "../lib.lirn" gives /w/lib.lirn. An absolute import path replaces the
  // folder, as operator/ does.
  return (importer.parent_path() / std::filesystem::path(path)).lexically_normal();
}

std::shared_ptr<const ImportedFile> ImportedFileCache::find(const std::string& key,
                                                            const std::optional<FileStamp>& stamp,
                                                            const ImportSource* editor) {
  std::lock_guard lock(mutex_);
  const auto it = entries_.find(key);
  // A stamp mismatch counts as a miss, which includes a disk entry met by an editor lookup (stamp
  // against nullopt) and the reverse. The stale entry stays until keep replaces it.
  if (it == entries_.end() || it->second.stamp != stamp) return nullptr;
  const ImportedFile& file = *it->second.file;
  // The texts are compared as shared pointers, so a new revision with equal content still misses.
  if (editor != nullptr && (file.text != editor->text || file.uri != editor->uri)) return nullptr;
  // Each hit advances the logical clock, marking this entry as the most recently used one for
  // eviction in keep.
  it->second.last_use = ++clock_;
  return it->second.file;
}

void ImportedFileCache::keep(const std::string& key, const std::optional<FileStamp>& stamp,
                             std::shared_ptr<const ImportedFile> file) {
  std::lock_guard lock(mutex_);
  if (const auto it = entries_.find(key); it != entries_.end()) {
    // A replaced entry's bytes come off the total first, so bytes_ stays the sum of the kept
    // texts.
    bytes_ -= it->second.file->text->size();
    entries_.erase(it);
  }
  bytes_ += file->text->size();
  entries_[key] = Entry{stamp, std::move(file), ++clock_};
  // A few hundred entries at most: a scan for the oldest is cheap beside a parse.
  while (entries_.size() > 1 && (entries_.size() > kMaxFiles || bytes_ > kMaxBytes)) {
    // The loop drops the smallest last_use each time. Because it requires more than one entry, the
    // newest file is kept even if it alone exceeds kMaxBytes. With 257 entries, exactly one is
    // dropped.
    const auto oldest = std::min_element(entries_.begin(), entries_.end(), [](const auto& a, const auto& b) {
      return a.second.last_use < b.second.last_use;
    });
    bytes_ -= oldest->second.file->text->size();
    entries_.erase(oldest);
  }
}

std::size_t ImportedFileCache::size() const {
  std::lock_guard lock(mutex_);
  return entries_.size();
}

tl::expected<ImportSource, std::string> ImportedFileCache::from_disk(const std::filesystem::path& path,
                                                                     const std::string& uri) {
  // Stamping first refuses a missing, non-regular or oversized file unread, and gives the stamp
  // the cache entry must match.
  const auto stamp = stamp_for_reading(path, kMaxImportedFileBytes);
  if (!stamp) return tl::unexpected(stamp.error());
  const std::string key = path.generic_string();
  // A hit also needs the same URI, since the cached ImportedFile carries the URI it was parsed
  // under.
  if (auto file = find(key, *stamp, nullptr); file && file->uri == uri) return ImportSource{uri, file->text, file};
  auto text = read_bounded_file(path, kMaxImportedFileBytes);
  if (!text) return tl::unexpected(std::move(text.error()));
  auto file = parse_imported_file(uri, std::make_shared<const std::string>(std::move(*text)));
  // A file that changed while it was read is not kept under the older stamp.
  if (file->text->size() == stamp->size) keep(key, *stamp, file);
  return ImportSource{uri, file->text, file};
}

ImportSource ImportedFileCache::from_editor(const std::filesystem::path& path, ImportSource source) {
  const std::string key = path.generic_string();
  // Looked up with no stamp, so only an editor entry for this path with the same text pointer and
  // URI matches.
  source.parsed = find(key, std::nullopt, &source);
  if (!source.parsed) {
    source.parsed = parse_imported_file(source.uri, source.text);
    // Kept under nullopt, so a later disk read of this path misses and replaces the entry, and the
    // reverse.
    keep(key, std::nullopt, source.parsed);
  }
  return source;
}

tl::expected<ImportSource, std::string> DiskImportResolver::resolve(const std::string& importer_uri,
                                                                    const std::string& path) const {
  const auto importer = local_path(importer_uri);
  if (!importer) return tl::unexpected(std::string("the importing document is not a file"));
  const auto target = import_target(*importer, path);
  if (!target) return tl::unexpected(target.error());
  const std::string target_text = target->generic_string();
  // An open editor text wins over the disk; the target is passed with "/" separators, the form
  // open_text compares.
  if (auto open = open_text(target_text)) return cache_.from_editor(*target, std::move(*open));
  return cache_.from_disk(*target, file_uri_of(target_text));
}

// The base resolver has no editor, so every import it resolves is read from the disk.
std::optional<ImportSource> DiskImportResolver::open_text(const std::string&) const { return std::nullopt; }

}  // namespace lirn
