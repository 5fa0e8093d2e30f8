// The texts of the documents open in the editor, keyed by URI, behind one
// reader-writer lock. Every stored text carries a revision number that grows
// with each change, so work computed from a text can tell whether that text
// is still current. Thread-safe.
#pragma once

#include <cstdint>
#include <optional>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace lirn::server {

struct Document {
  std::string text;
  std::uint64_t revision = 0;
};

class DocumentStore {
 public:
  // Stores `text` as the whole document (replacing any earlier text) and
  // returns its revision.
  std::uint64_t put(const std::string& uri, std::string text);
  void remove(const std::string& uri);

  // Copies the text out; the lock is released on return.
  std::optional<std::string> copy_text(const std::string& uri) const;

  // Calls `fn(text)` under the read lock, or returns std::nullopt when the
  // document is not open. `fn` must not touch the store.
  template <typename Fn>
  auto with_text(const std::string& uri, Fn&& fn) const
      -> std::optional<decltype(fn(std::string_view{}))> {
    std::shared_lock lock(mutex_);
    const auto it = documents_.find(uri);
    if (it == documents_.end()) return std::nullopt;
    return fn(std::string_view(it->second.text));
  }

  // True while `revision` is the document's latest text.
  bool is_current(const std::string& uri, std::uint64_t revision) const;

 private:
  mutable std::shared_mutex mutex_;
  std::unordered_map<std::string, Document> documents_;
  std::uint64_t last_revision_ = 0;
};

}  // namespace lirn::server
