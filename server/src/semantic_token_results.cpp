#include "semantic_token_results.hpp"

#include <algorithm>

namespace lirn::server {

TokenDataEdit token_data_edit(const TokenData& before, const TokenData& after) {
  const std::size_t shorter = std::min(before.size(), after.size());
  std::size_t prefix = 0;
  while (prefix < shorter && before[prefix] == after[prefix]) ++prefix;
  std::size_t suffix = 0;
  while (suffix < shorter - prefix && before[before.size() - 1 - suffix] == after[after.size() - 1 - suffix]) {
    ++suffix;
  }
  return TokenDataEdit{prefix, before.size() - prefix - suffix,
                       std::vector<std::uint32_t>(after.begin() + static_cast<std::ptrdiff_t>(prefix),
                                                  after.end() - static_cast<std::ptrdiff_t>(suffix))};
}

std::string SemanticTokenResults::remember(const std::string& uri, std::shared_ptr<const TokenData> data) {
  std::lock_guard lock(mutex_);
  Sent& sent = sent_[uri];
  sent = Sent{std::to_string(next_id_++), std::move(data)};
  return sent.result_id;
}

std::shared_ptr<const TokenData> SemanticTokenResults::sent(const std::string& uri,
                                                            const std::string& result_id) const {
  std::lock_guard lock(mutex_);
  const auto it = sent_.find(uri);
  if (it == sent_.end() || it->second.result_id != result_id) return nullptr;
  return it->second.data;
}

void SemanticTokenResults::forget(const std::string& uri) {
  std::lock_guard lock(mutex_);
  sent_.erase(uri);
}

}  // namespace lirn::server
