// The texts of the documents open in the editor, keyed by URI, behind one
// reader-writer lock. Every stored text carries a revision number that grows
// with each change, so work computed from a text can tell whether that text
// is still current. Texts are immutable and shared: readers take a snapshot
// and work on it without holding the lock, so a long request never holds up
// the editor's next change. Thread-safe.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace lirn::server {

struct Document {
  std::shared_ptr<const std::string> text;
  std::uint64_t revision = 0;
};

class DocumentStore {
 public:
  // Stores `text` as the whole document (replacing any earlier text) and
  // returns its revision.
  std::uint64_t put(const std::string& uri, std::string text);
  void remove(const std::string& uri);

  // The current text, or null when the document is not open. Later changes
  // replace the stored text and leave this one as it is.
  std::shared_ptr<const std::string> snapshot(const std::string& uri) const;

  // Copies the text out.
  std::optional<std::string> copy_text(const std::string& uri) const;

  // Calls `fn(text)` on a snapshot of the text, without the lock, or returns
  // std::nullopt when the document is not open.
  template <typename Fn>
  auto with_text(const std::string& uri, Fn&& fn) const
      -> std::optional<decltype(fn(std::string_view{}))> {
    const auto text = snapshot(uri);
    if (!text) return std::nullopt;
    return fn(std::string_view(*text));
  }

  // True while `revision` is the document's latest text.
  bool is_current(const std::string& uri, std::uint64_t revision) const;

 private:
  mutable std::shared_mutex mutex_;
  std::unordered_map<std::string, Document> documents_;
  std::uint64_t last_revision_ = 0;
};

}  // namespace lirn::server
