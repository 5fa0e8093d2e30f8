#include "semantic_token_results.hpp"

namespace lirn::server {

std::string SemanticTokenResults::remember(const std::string& uri, SharedTokens tokens) {
  std::lock_guard lock(mutex_);
  Sent& sent = sent_[uri];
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
