/*
 * Works out the single delta edit between two colourings and keeps, per document, the last
 * colouring sent together with a fresh result id, so that a later delta request can find it by URI
 * and id. `colouring_edit` first narrows the common beginning and end token by token, then hands
 * those counts, in numbers, to `token_data_edit`, which finishes the comparison number by number.
 * All access to the stored map goes through one mutex.
 */
#include "semantic_token_results.hpp"

#include <array>

namespace lirn::server {
namespace {

// A token's five numbers are relative to the token before it, and the first is relative to a
// default token, so equal tokens after a changed neighbour still compare unequal here.
std::array<std::uint32_t, 5> encoded_at(const std::vector<SemanticToken>& tokens, std::size_t k) {
  return encoded_token(tokens[k], k == 0 ? SemanticToken{} : tokens[k - 1]);
}

}  // namespace

TokenDataEdit colouring_edit(const std::vector<SemanticToken>& before, const std::vector<SemanticToken>& after) {
  const std::size_t shorter = std::min(before.size(), after.size());
  std::size_t prefix = 0;
  while (prefix < shorter && encoded_at(before, prefix) == encoded_at(after, prefix)) ++prefix;
  std::size_t suffix = 0;
  // The bound `shorter - prefix` stops the common end from overlapping the common beginning: with
  // 3 tokens before, 4 after and a prefix of 3, the suffix stays 0.
  while (suffix < shorter - prefix &&
         encoded_at(before, before.size() - 1 - suffix) == encoded_at(after, after.size() - 1 - suffix)) {
    ++suffix;
  }
  // Each token is five numbers, so token counts become number counts here.
  return token_data_edit(EncodedTokens(before), EncodedTokens(after), prefix * 5, suffix * 5);
}

std::string SemanticTokenResults::remember(const std::string& uri, SharedTokens tokens) {
  std::lock_guard lock(mutex_);
  Sent& sent = sent_[uri];
  // The counter is shared by all documents and only grows, so a replaced id no longer matches in
  // `sent`.
  sent = Sent{std::to_string(next_id_++), std::move(tokens)};
  return sent.result_id;
}

SharedTokens SemanticTokenResults::sent(const std::string& uri, const std::string& result_id) const {
  std::lock_guard lock(mutex_);
  const auto it = sent_.find(uri);
  if (it == sent_.end() || it->second.result_id != result_id) return nullptr;
  return it->second.tokens;
}

void SemanticTokenResults::forget(const std::string& uri) {
  std::lock_guard lock(mutex_);
  sent_.erase(uri);
}

}  // namespace lirn::server
