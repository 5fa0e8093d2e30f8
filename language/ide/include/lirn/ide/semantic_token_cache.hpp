// The colouring of one document kept from one revision to the next. The
// text is cut where lexing can start afresh (at top-level items whose
// keyword stands first on its line), each piece is lexed alone, and a piece
// whose text is unchanged takes the tokens it had before, moved to where the
// piece now stands. A piece that does not lex alone (a string it leaves open
// might close in the next one) makes the whole text lexed as one. The result
// equals semantic_tokens() of the whole text. Thread-safe: one colouring at
// a time.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "lirn/ide/semantic_tokens.hpp"

namespace lirn {

// Where a piece of the text starts: its byte offset, and the 0-based line
// and byte column of that offset.
struct TokenCut {
  std::uint32_t byte = 0;
  std::uint32_t line = 0;
  std::uint32_t column = 0;
};

class SemanticTokenCache {
 public:
  // The tokens of `text`, cut at `cuts` (in text order; a piece runs from
  // one cut to the next, the first from the start of the text). Each cut
  // must be the start of a keyword, outside comments, after a byte that ends
  // the token before it: lexed from there, the rest of the text reads as it
  // does within the whole once the pieces before lex alone.
  SharedTokens tokens(std::shared_ptr<const std::string> text, const std::vector<TokenCut>& cuts);

 private:
  // A piece of the last colouring: its tokens are `count` tokens of
  // `tokens_` from `first`, placed from `cut`.
  struct Piece {
    std::size_t first = 0;
    std::size_t count = 0;
    TokenCut cut;
    bool complete = true;  // false: a lexical error ended its tokens
  };

  std::mutex mutex_;
  // The last colouring, kept whole rather than piece by piece: the
  // analysis that asked for it shares the same tokens, and the keys of
  // `pieces_` are views into `text_`.
  std::shared_ptr<const std::string> text_;
  SharedTokens tokens_;
  std::unordered_map<std::string_view, Piece> pieces_;
};

}  // namespace lirn
