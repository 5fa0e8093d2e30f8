// Where the files that `import` statements name are read from: the text of
// an open document first (what the author sees, saved or not), then the
// file on disk. Only `file:` documents import; a file larger than an
// analysis accepts is refused unread. Thread-safe: it only reads the store
// (which locks) and the disk.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "document_store.hpp"
#include "lirn/ide/imports.hpp"

namespace lirn::server {

class FileImportResolver : public ImportResolver {
 public:
  explicit FileImportResolver(const DocumentStore& documents) : documents_(documents) {}

  tl::expected<ImportSource, std::string> resolve(const std::string& importer_uri,
                                                  const std::string& path) const override;

 private:
  const DocumentStore& documents_;
};

// The file path of a local `file:` URI (local_path), as text; nothing for
// other URIs.
std::optional<std::string> file_path_of(std::string_view uri);

// The `file:` URI of an absolute path, percent-encoded as editors write it.
std::string file_uri_of(std::string_view path);

}  // namespace lirn::server
