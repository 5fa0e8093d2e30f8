// Semantic tokens of a Lirn file, taken straight from the lexer, and the
// delta encoding into the protocol's flat data array (shared with the Cedar
// policy tokens). Pure functions, thread-safe.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace lirn {

// Indices into the token-type legend the server announces.
enum class SemanticTokenType : std::uint32_t {
  Keyword = 0,
  Function = 1,
  Variable = 2,
  Property = 3,
  Operator = 4,
  String = 5,
  Number = 6,
  Comment = 7,
};

// The legend's names, in index order.
inline constexpr std::array<std::string_view, 8> kSemanticTokenTypeNames = {
    "keyword", "function", "variable", "property", "operator", "string", "number", "comment",
};

// One token in absolute form: 0-based line, start and length in bytes.
struct SemanticToken {
  std::uint32_t token_type = 0;
  std::uint32_t line = 0;
  std::uint32_t start = 0;
  std::uint32_t length = 0;
  friend bool operator==(const SemanticToken&, const SemanticToken&) = default;
};

// The coloured tokens of a Lirn text in lexer order. Tokens up to the first
// lexical error are kept; the error itself adds nothing. A token covers its
// source text up to the end of its line (a comment without its trailing
// white space).
std::vector<SemanticToken> semantic_tokens(std::string_view text);
// The same, appended to `out`; false when a lexical error ended the tokens.
bool lex_semantic_tokens(std::string_view text, std::vector<SemanticToken>& out);

// The protocol's data array: per token delta line, delta start (relative to
// the previous token only on the same line), length, type and 0 modifiers.
// The list is encoded in the given order, neither sorted nor clipped.
std::vector<std::uint32_t> encode_semantic_tokens(const std::vector<SemanticToken>& tokens);
// The five numbers of `token` in that array, `before` being the token before
// it (a default token for the first). Unsigned wrap-around keeps the
// arithmetic defined should a caller hand in tokens out of document order;
// lexer output never is.
inline std::array<std::uint32_t, 5> encoded_token(const SemanticToken& token, const SemanticToken& before) {
  return {token.line - before.line, token.line == before.line ? token.start - before.start : token.start,
          token.length, token.token_type, 0};
}
// Number `i` of that array, without making the array: on a large file it is
// megabytes that the tokens already hold in another form.
std::uint32_t encoded_token_number(const std::vector<SemanticToken>& tokens, std::size_t i);

// A colouring shared by the analysis that made it and the holders that
// outlive the analysis (the colouring kept for the next revision, the last
// one sent to the editor).
using SharedTokens = std::shared_ptr<const std::vector<SemanticToken>>;

}  // namespace lirn
