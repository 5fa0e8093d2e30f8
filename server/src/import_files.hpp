// Where the files that `import` statements name are read from: the text of
// an open document first (what the author sees, saved or not), then the
// file on disk, both kept parsed between analyses (lirn/files). Only
// `file:` documents import. Thread-safe: it only reads the store (which
// locks), the disk and its cache (which locks).
#pragma once

#include <optional>
#include <string>

#include "document_store.hpp"
#include "lirn/files/disk_imports.hpp"

namespace lirn::server {

class FileImportResolver : public DiskImportResolver {
 public:
  explicit FileImportResolver(const DocumentStore& documents) : documents_(documents) {}

 protected:
  std::optional<ImportSource> open_text(const std::string& target) const override;

 private:
  const DocumentStore& documents_;
};

}  // namespace lirn::server
