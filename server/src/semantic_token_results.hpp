// The last colouring sent for each open document, so that the editor can ask
// for what changed since (`textDocument/semanticTokens/full/delta`) instead
// of the whole array again: on a large file that array is megabytes of JSON
// which the editor would otherwise read on every keystroke. Thread-safe.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "lirn/ide/semantic_tokens.hpp"

namespace lirn::server {

using TokenData = std::vector<std::uint32_t>;

// The data array of a colouring read in place (see encoded_token_number).
class EncodedTokens {
 public:
  explicit EncodedTokens(const std::vector<SemanticToken>& tokens) : tokens_(&tokens) {}
  std::size_t size() const { return tokens_->size() * 5; }
  std::uint32_t operator[](std::size_t i) const { return encoded_token_number(*tokens_, i); }

 private:
  const std::vector<SemanticToken>* tokens_;
};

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
// Either may be a TokenData or an EncodedTokens. The caller may know that
// the first `prefix` and the last `suffix` numbers are common (with
// `prefix + suffix` no more than the shorter size).
template <class Before, class After>
TokenDataEdit token_data_edit(const Before& before, const After& after, std::size_t prefix = 0,
                              std::size_t suffix = 0) {
  const std::size_t shorter = std::min(before.size(), after.size());
  while (prefix < shorter && before[prefix] == after[prefix]) ++prefix;
  suffix = std::min(suffix, shorter - prefix);
  while (suffix < shorter - prefix && before[before.size() - 1 - suffix] == after[after.size() - 1 - suffix]) {
    ++suffix;
  }
  TokenDataEdit edit{prefix, before.size() - prefix - suffix, {}};
  edit.data.reserve(after.size() - prefix - suffix);
  for (std::size_t i = prefix; i < after.size() - suffix; ++i) edit.data.push_back(after[i]);
  return edit;
}

// The same edit between the data arrays of two colourings, compared token
// by token first: a large file has hundreds of thousands of numbers.
TokenDataEdit colouring_edit(const std::vector<SemanticToken>& before, const std::vector<SemanticToken>& after);

class SemanticTokenResults {
 public:
  // Keeps `tokens` (in the editor's unit) as what `uri` was last sent;
  // returns its result id.
  std::string remember(const std::string& uri, SharedTokens tokens);
  // What was sent for `uri` under `result_id`; none when something else (or
  // nothing) was sent last.
  SharedTokens sent(const std::string& uri, const std::string& result_id) const;
  void forget(const std::string& uri);

 private:
  struct Sent {
    std::string result_id;
    SharedTokens tokens;
  };
  mutable std::mutex mutex_;
  std::unordered_map<std::string, Sent> sent_;
  std::uint64_t next_id_ = 1;
};

}  // namespace lirn::server
