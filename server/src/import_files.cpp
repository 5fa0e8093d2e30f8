#include "import_files.hpp"

namespace lirn::server {

std::optional<ImportSource> FileImportResolver::open_text(const std::string& target) const {
  // Its URI as editors write it, or any open document whose URI names the
  // same file in another spelling.
  const std::string uri = file_uri_of(target);
  if (auto text = documents_.snapshot(uri)) return ImportSource{uri, std::move(text), nullptr};
  for (const auto& open : documents_.uris()) {
    if (file_path_of(open) != target) continue;
    if (auto text = documents_.snapshot(open)) return ImportSource{open, std::move(text), nullptr};
  }
  return std::nullopt;
}

}  // namespace lirn::server
