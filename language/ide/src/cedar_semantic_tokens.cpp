// Colouring of Cedar policy files by a plain byte scan: it needs neither Cedar
// parser, so it colours broken files too and never fails.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "lirn/ide/cedar_semantic_tokens.hpp"
#include "lirn/text/unicode.hpp"

namespace lirn {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

SemanticTokenType word_type(std::string_view word) {
  static constexpr std::string_view kKeywords[] = {
      "if", "in", "is", "has", "when", "then", "else", "like", "true", "false", "permit", "forbid", "unless",
  };
  static constexpr std::string_view kVariables[] = {"principal", "action", "resource", "context"};
  for (std::string_view k : kKeywords) {
    if (word == k) return SemanticTokenType::Keyword;
  }
  for (std::string_view v : kVariables) {
    if (word == v) return SemanticTokenType::Variable;
  }
  return SemanticTokenType::Property;
}

bool is_two_char_operator(std::string_view text, std::size_t i) {
  if (i + 1 >= text.size()) return false;
  static constexpr std::string_view kOperators[] = {"==", "!=", "<=", ">=", "&&", "||", "::"};
  const std::string_view pair = text.substr(i, 2);
  for (std::string_view op : kOperators) {
    if (pair == op) return true;
  }
  return false;
}

class Scanner {
 public:
  explicit Scanner(std::string_view text) : text_(text) {}

  std::vector<SemanticToken> run() {
    while (pos_ < text_.size()) step();
    return std::move(tokens_);
  }

 private:
  void step() {
    const char c = text_[pos_];
    if (c == '\n') {
      ++pos_;
      ++line_;
      column_ = 0;
    } else if (c == '"') {
      scan_string();
    } else if (c == '/' && pos_ + 1 < text_.size() && text_[pos_ + 1] == '/') {
      const std::size_t end = text_.find('\n', pos_);
      emit_run(SemanticTokenType::Comment, (end == std::string_view::npos ? text_.size() : end) - pos_);
    } else if (is_digit(c)) {
      emit_run(SemanticTokenType::Number, run_length(is_digit));
    } else if (is_ascii_word_start(c)) {
      const std::size_t length = run_length(is_ascii_word_char);
      // After `.` a word is an attribute name, even `principal.when`; after
      // `?` it names a template slot.
      const char before = previous_significant();
      SemanticTokenType type = word_type(text_.substr(pos_, length));
      if (before == '.') type = SemanticTokenType::Property;
      if (before == '?') type = SemanticTokenType::Variable;
      // A name called like a function is one: `ip("10.0.0.1")`, `.contains(x)`.
      if (type == SemanticTokenType::Property && next_significant(pos_ + length) == '(') {
        type = SemanticTokenType::Function;
      }
      emit_run(type, length);
    } else if (is_two_char_operator(text_, pos_)) {
      emit_run(SemanticTokenType::Operator, 2);
    } else {
      // Whitespace, single-character punctuation and every byte of a
      // non-ASCII character: no token, one column.
      ++pos_;
      ++column_;
    }
  }

  // The last byte before the cursor that is not white space (0 at the start).
  char previous_significant() const {
    for (std::size_t i = pos_; i > 0; --i) {
      const char c = text_[i - 1];
      if (c != ' ' && c != '\t' && c != '\n' && c != '\r') return c;
    }
    return 0;
  }

  // The first byte at or after `from` that is not white space (0 at the end).
  char next_significant(std::size_t from) const {
    for (std::size_t i = from; i < text_.size(); ++i) {
      const char c = text_[i];
      if (c != ' ' && c != '\t' && c != '\n' && c != '\r') return c;
    }
    return 0;
  }

  template <typename Pred>
  std::size_t run_length(Pred pred) const {
    std::size_t end = pos_;
    while (end < text_.size() && pred(text_[end])) ++end;
    return end - pos_;
  }

  // A token that stays on its line.
  void emit_run(SemanticTokenType type, std::size_t length) {
    push(type, line_, column_, length);
    pos_ += length;
    column_ += length;
  }

  // A string may span lines; it keeps the line and column of its opening
  // quote and runs to the end of the text when unterminated.
  void scan_string() {
    const std::size_t start = pos_;
    const std::uint64_t line = line_;
    const std::uint64_t column = column_;
    ++pos_;
    ++column_;
    while (pos_ < text_.size()) {
      const char c = text_[pos_];
      if (c == '"') {
        ++pos_;
        ++column_;
        break;
      }
      std::size_t width = 1;
      if (c == '\\' && pos_ + 1 < text_.size()) width = 2;
      for (std::size_t k = 0; k < width; ++k) advance_inside_string();
    }
    push(SemanticTokenType::String, line, column, pos_ - start);
  }

  void advance_inside_string() {
    if (text_[pos_] == '\n') {
      ++line_;
      column_ = 0;
    } else {
      ++column_;
    }
    ++pos_;
  }

  void push(SemanticTokenType type, std::uint64_t line, std::uint64_t column, std::size_t length) {
    tokens_.push_back({static_cast<std::uint32_t>(type), saturate(line), saturate(column), saturate(length)});
  }

  static std::uint32_t saturate(std::uint64_t value) {
    return value > UINT32_MAX ? UINT32_MAX : static_cast<std::uint32_t>(value);
  }

  std::string_view text_;
  std::size_t pos_ = 0;
  std::uint64_t line_ = 0;
  std::uint64_t column_ = 0;
  std::vector<SemanticToken> tokens_;
};

}  // namespace

std::vector<SemanticToken> cedar_semantic_tokens(std::string_view text) { return Scanner(text).run(); }

}  // namespace lirn
