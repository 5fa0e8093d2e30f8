#include "lirn/ide/semantic_token_cache.hpp"

#include <utility>

namespace lirn {
namespace {

// `token`, placed from `from`, placed from `to` instead.
SemanticToken moved(SemanticToken token, const TokenCut& from, const TokenCut& to) {
  const std::uint32_t line = token.line - from.line;
  if (line == 0) token.start = token.start - from.column + to.column;
  token.line = line + to.line;
  return token;
}

}  // namespace

SharedTokens SemanticTokenCache::tokens(std::shared_ptr<const std::string> text, const std::vector<TokenCut>& cuts) {
  std::lock_guard lock(mutex_);
  const std::string_view whole = *text;
  std::unordered_map<std::string_view, Piece> kept;
  kept.reserve(cuts.size() + 1);
  auto out = std::make_shared<std::vector<SemanticToken>>();
  // About one token in six bytes on a first colouring, else as many as last time.
  out->reserve(tokens_ ? tokens_->size() + tokens_->size() / 64 : whole.size() / 6);
  std::vector<SemanticToken> lexed;
  bool complete = true;
  for (std::size_t i = 0; i <= cuts.size() && complete; ++i) {
    const TokenCut from = i == 0 ? TokenCut{} : cuts[i - 1];
    const std::size_t to = i < cuts.size() ? cuts[i].byte : whole.size();
    if (to <= from.byte) continue;
    const std::string_view key = whole.substr(from.byte, to - from.byte);
    Piece piece{out->size(), 0, from, true};
    if (const auto same = kept.find(key); same != kept.end()) {  // the same text twice in this revision
      piece.complete = same->second.complete;
      for (std::size_t k = 0; k < same->second.count; ++k) {
        out->push_back(moved((*out)[same->second.first + k], same->second.cut, from));
      }
    } else if (const auto known = pieces_.find(key); known != pieces_.end()) {
      piece.complete = known->second.complete;
      for (std::size_t k = 0; k < known->second.count; ++k) {
        out->push_back(moved((*tokens_)[known->second.first + k], known->second.cut, from));
      }
    } else {
      lexed.clear();
      piece.complete = lex_semantic_tokens(key, lexed);
      for (const auto& token : lexed) out->push_back(moved(token, TokenCut{}, from));
    }
    piece.count = out->size() - piece.first;
    // A piece that does not lex alone may lex otherwise within the whole
    // text (a string it leaves open may close in the next piece).
    complete = piece.complete;
    kept.emplace(key, piece);
  }
  if (out->capacity() > out->size() + out->size() / 8) out->shrink_to_fit();
  text_ = std::move(text);
  tokens_ = std::move(out);
  pieces_ = std::move(kept);
  if (!complete) return std::make_shared<const std::vector<SemanticToken>>(semantic_tokens(*text_));
  return tokens_;
}

}  // namespace lirn
