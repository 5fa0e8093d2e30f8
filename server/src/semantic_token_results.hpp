// The last colouring sent for each open document, so that the editor can ask
// for what changed since (`textDocument/semanticTokens/full/delta`) instead
// of the whole array again: on a large file that array is megabytes of JSON
// which the editor would otherwise read on every keystroke. Thread-safe.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace lirn::server {

using TokenData = std::vector<std::uint32_t>;

// One replacement in a data array: `delete_count` numbers from `start` are
// replaced by `data`.
struct TokenDataEdit {
  std::size_t start = 0;
  std::size_t delete_count = 0;
  std::vector<std::uint32_t> data;
  friend bool operator==(const TokenDataEdit&, const TokenDataEdit&) = default;
};

// The one edit that turns `before` into `after`: what lies between their
// common beginning and their common end. Editing a line changes the
// numbers of the tokens near it only (the array counts each token from the
// one before), so the edit is small.
TokenDataEdit token_data_edit(const TokenData& before, const TokenData& after);

class SemanticTokenResults {
 public:
  // Keeps `data` as what `uri` was last sent; returns its result id.
  std::string remember(const std::string& uri, std::shared_ptr<const TokenData> data);
  // What was sent for `uri` under `result_id`; none when something else (or
  // nothing) was sent last.
  std::shared_ptr<const TokenData> sent(const std::string& uri, const std::string& result_id) const;
  void forget(const std::string& uri);

 private:
  struct Sent {
    std::string result_id;
    std::shared_ptr<const TokenData> data;
  };
  mutable std::mutex mutex_;
  std::unordered_map<std::string, Sent> sent_;
  std::uint64_t next_id_ = 1;
};

}  // namespace lirn::server
