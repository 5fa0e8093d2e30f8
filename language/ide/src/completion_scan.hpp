// Private to completion: a forgiving scan of the current text that finds the
// top-level item around the cursor and its tokens. The text being typed
// rarely parses, so this reads words, strings and punctuation only, and
// never fails. Pure, thread-safe.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

namespace lirn::completion_detail {

struct Token {
  enum class Kind { Word, String, Punct };
  Kind kind = Kind::Punct;
  std::size_t begin = 0;
  std::size_t end = 0;
  bool closed = true;  // a string with its closing quote
};

struct ItemScan {
  // The tokens of the item holding the cursor, from its first token to its
  // last (the part after the cursor included, so guards written later in
  // a rule count).
  std::vector<Token> tokens;
  // How many of them end at or before the partial word at the cursor.
  std::size_t before = 0;
  bool in_comment = false;
  // The index of the string token holding the cursor, when it is in one.
  std::optional<std::size_t> string;
};

bool is_word_byte(char c);

// Scans `text` up to the end of the item holding `word_begin`, where the
// partial word at the cursor starts.
ItemScan scan_item(std::string_view text, std::size_t word_begin);

}  // namespace lirn::completion_detail
