/*
 * Finds, in text that is still being typed, the top-level item around the cursor in one
 * left-to-right pass that splits bytes into words, strings and punctuation and skips comments. The
 * Scanner counts open braces and parentheses; when both are at depth zero, a `;` or an
 * item-starting word marks a boundary. A boundary at or before the cursor drops the tokens
 * gathered so far, and the first boundary after it ends the scan. Along the way it records how
 * many tokens begin before the cursor, whether the cursor sits in a comment, and which string
 * token holds it.
 */
#include "completion_scan.hpp"

#include <algorithm>
#include <array>
#include <utility>

namespace lirn::completion_detail {
namespace {

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Words that start a top-level item when no brace or parenthesis is open:
// an item left unfinished (no `;` yet) ends where the next one starts.
bool starts_item(std::string_view word) {
  // Only whole words are matched, because word() passes the complete run of word bytes, so
  // "allowed" or "modx" never start an item.
  static constexpr std::array<std::string_view, 7> kStarts{"allow", "deny", "assert", "test", "mod", "import", "use"};
  for (const auto start : kStarts) {
    if (word == start) return true;
  }
  return false;
}

class Scanner {
 public:
  Scanner(std::string_view text, std::size_t cursor) : text_(text), cursor_(cursor) {}

  // Each Scanner serves a single scan_item call, since its state is consumed and the result is
  // moved out at the end.
  ItemScan run() {
    std::size_t i = 0;
    while (i < text_.size()) {
      const char c = text_[i];
      if (is_space(c)) {
        ++i;
      } else if (text_.substr(i, 2) == "//") {
        i = comment(i);
      } else if (c == '"') {
        i = string(i);
      } else if (is_word_byte(c)) {
        i = word(i);
      } else {
        i = punct(i);
      }
      if (done_) break;
    }
    // If no token began at or after the cursor, every token gathered lies before it.
    if (!past_cursor_) out_.before = out_.tokens.size();
    if (string_index_ != kNone) out_.string = string_index_;
    return std::move(out_);
  }

 private:
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

  std::size_t comment(std::size_t i) {
    std::size_t end = text_.find('\n', i);
    if (end == std::string_view::npos) end = text_.size();
    // The cursor counts as in the comment from just after the two slashes up to the line's end.
    // For "x //ab" the comment begins at 2, so cursors 4 through 6 are inside and cursor 3 is not.
    if (cursor_ >= i + 2 && cursor_ <= end && !past_cursor_) out_.in_comment = true;
    return end;
  }

  std::size_t string(std::size_t i) {
    std::size_t k = i + 1;
    bool closed = false;
    // A string does not run past its line: an opening quote just typed
    // must not swallow the rest of the file.
    while (k < text_.size() && text_[k] != '\n') {
      if (text_[k] == '\\') {
        // A backslash skips the byte after it, which can carry k past the text's end; the min
        // below brings it back.
        k += 2;
        continue;
      }
      if (text_[k++] == '"') {
        closed = true;
        break;
      }
    }
    k = std::min(k, text_.size());
    add({Token::Kind::String, i, k, closed});
    // The cursor is inside a string strictly after the opening quote and before its end, or at the
    // end of an unclosed one. For `"ab` at 0, k is 3 and cursor 3 counts; for a closed `"ab"`, k
    // is 4 and cursor 4, after the closing quote, does not.
    if (!past_cursor_ && cursor_ > i && (cursor_ < k || (!closed && cursor_ == k))) {
      string_index_ = out_.tokens.size() - 1;
    }
    return k;
  }

  std::size_t word(std::size_t i) {
    std::size_t k = i;
    while (k < text_.size() && is_word_byte(text_[k])) ++k;
    // The boundary is checked before the word is added, so a starting word past the cursor ends
    // the scan without joining the tokens.
    if (braces_ == 0 && parens_ == 0 && starts_item(text_.substr(i, k - i))) boundary(i);
    if (!done_) add({Token::Kind::Word, i, k, true});
    return k;
  }

  std::size_t punct(std::size_t i) {
    const char c = text_[i];
    add({Token::Kind::Punct, i, i + 1, true});
    if (c == '(') ++parens_;
    if (c == ')' && parens_ > 0) --parens_;
    if (c == '{') ++braces_;
    if (c == '}' && braces_ > 0) --braces_;
    // A `;` at brace depth zero also clears the parenthesis count, so an unbalanced `(` in one
    // item cannot block the boundaries of the items after it.
    if (c == ';' && braces_ == 0) {
      parens_ = 0;
      boundary(i + 1);
    }
    return i + 1;
  }

  // An item ends before byte `at`: either the cursor's item is complete or
  // a new one begins.
  void boundary(std::size_t at) {
    // A boundary at or before the cursor means the earlier item is finished, so its tokens and any
    // string it held are dropped.
    if (at <= cursor_) {
      out_.tokens.clear();
      string_index_ = kNone;
      return;
    }
    done_ = true;
  }

  void add(Token token) {
    // `before` becomes the index of the first token that begins at or after the cursor.
    if (!past_cursor_ && token.begin >= cursor_) {
      out_.before = out_.tokens.size();
      past_cursor_ = true;
    }
    out_.tokens.push_back(token);
  }

  std::string_view text_;
  std::size_t cursor_;
  ItemScan out_;
  std::size_t string_index_ = kNone;
  int braces_ = 0;
  int parens_ = 0;
  bool past_cursor_ = false;
  bool done_ = false;
};

}  // namespace

// Bytes of 0x80 and above count as word bytes, so multi-byte UTF-8 letters stay inside one word.
bool is_word_byte(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9') ||
         byte == '_' || byte >= 0x80;
}

ItemScan scan_item(std::string_view text, std::size_t word_begin) { return Scanner(text, word_begin).run(); }

}  // namespace lirn::completion_detail
