#include "document_store.hpp"

#include <mutex>

namespace lirn::server {

std::uint64_t DocumentStore::put(const std::string& uri, std::string text) {
  std::unique_lock lock(mutex_);
  const std::uint64_t revision = ++last_revision_;
  documents_[uri] = Document{std::make_shared<const std::string>(std::move(text)), revision};
  return revision;
}

void DocumentStore::remove(const std::string& uri) {
  std::unique_lock lock(mutex_);
  documents_.erase(uri);
}

std::shared_ptr<const std::string> DocumentStore::snapshot(const std::string& uri) const {
  std::shared_lock lock(mutex_);
  const auto it = documents_.find(uri);
  return it == documents_.end() ? nullptr : it->second.text;
}

std::optional<std::string> DocumentStore::copy_text(const std::string& uri) const {
  const auto text = snapshot(uri);
  if (!text) return std::nullopt;
  return *text;
}

bool DocumentStore::is_current(const std::string& uri, std::uint64_t revision) const {
  std::shared_lock lock(mutex_);
  const auto it = documents_.find(uri);
  return it != documents_.end() && it->second.revision == revision;
}

}  // namespace lirn::server
