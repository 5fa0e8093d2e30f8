#include "document_store.hpp"

#include <mutex>

namespace lirn::server {

std::uint64_t DocumentStore::put(const std::string& uri, std::string text) {
  std::unique_lock lock(mutex_);
  const std::uint64_t revision = ++last_revision_;
  documents_[uri] = Document{std::move(text), revision};
  return revision;
}

void DocumentStore::remove(const std::string& uri) {
  std::unique_lock lock(mutex_);
  documents_.erase(uri);
}

std::optional<std::string> DocumentStore::copy_text(const std::string& uri) const {
  std::shared_lock lock(mutex_);
  const auto it = documents_.find(uri);
  if (it == documents_.end()) return std::nullopt;
  return it->second.text;
}

bool DocumentStore::is_current(const std::string& uri, std::uint64_t revision) const {
  std::shared_lock lock(mutex_);
  const auto it = documents_.find(uri);
  return it != documents_.end() && it->second.revision == revision;
}

}  // namespace lirn::server
