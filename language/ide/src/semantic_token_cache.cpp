#include "lirn/ide/semantic_token_cache.hpp"

#include <utility>

namespace lirn {
namespace {

SemanticToken placed(SemanticToken token, const TokenCut& cut) {
  if (token.line == 0) token.start += cut.column;
  token.line += cut.line;
  return token;
}

}  // namespace

std::vector<SemanticToken> SemanticTokenCache::tokens(std::string_view text, const std::vector<TokenCut>& cuts) {
  std::lock_guard lock(mutex_);
  std::unordered_map<std::string, Piece> kept;
  kept.reserve(cuts.size() + 1);
  std::vector<SemanticToken> out;
  for (std::size_t i = 0; i <= cuts.size(); ++i) {
    const TokenCut from = i == 0 ? TokenCut{} : cuts[i - 1];
    const std::size_t to = i < cuts.size() ? cuts[i].byte : text.size();
    if (to <= from.byte) continue;
    std::string key(text.substr(from.byte, to - from.byte));
    auto known = kept.find(key);  // the same text twice in this revision
    if (known == kept.end()) {
      Piece piece;
      if (const auto found = pieces_.find(key); found != pieces_.end()) {
        piece = std::move(found->second);
      } else {
        piece.complete = lex_semantic_tokens(key, piece.tokens);
      }
      known = kept.emplace(std::move(key), std::move(piece)).first;
    }
    // A piece that does not lex alone may lex otherwise within the whole
    // text (a string it leaves open may close in the next piece).
    if (!known->second.complete) {
      pieces_ = std::move(kept);
      return semantic_tokens(text);
    }
    for (const auto& token : known->second.tokens) out.push_back(placed(token, from));
  }
  pieces_ = std::move(kept);
  return out;
}

}  // namespace lirn
