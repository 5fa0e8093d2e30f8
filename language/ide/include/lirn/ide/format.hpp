// The formatter of Lirn files: one canonical layout for rules and tests,
// schema blocks and asserts copied as written, every comment kept. Works on
// the generated grammar's records. Pure functions, thread-safe.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <tl/expected.hpp>

#include "lirn/syntax/grammar/program.hpp"

namespace lirn {

// One `//` comment: its text from "//" to the end of the line with the
// surrounding white space removed, and its 0-based line.
struct SourceComment {
  std::string text;
  std::uint32_t line = 0;
  std::uint32_t offset = 0;  // byte offset of the "//"
  bool own_line = false;  // nothing but white space before it on its line
};

// The whole file of a grammar parse of `text` in canonical layout, or
// "Cannot format: file has syntax errors". A file that says `use schema;`
// comes back as written (with a final line feed). The result is stable:
// formatting it again changes nothing.
tl::expected<std::string, std::string> format_source(const grammar::GrammarParse& parse, std::string_view text);

// The same, parsing `text` first.
tl::expected<std::string, std::string> format_source(std::string_view text);

// Whether format_source may give the text back as written: true for every
// text that says `use schema;` (and for some that only mention the word),
// without reading the text.
bool is_copied_as_written(std::string_view text);

// Canonical text of a condition; `depth` sets the indent of continuation lines.
std::string format_expr(const grammar::Expr& expr, std::size_t depth);
std::string format_path(const grammar::Path& path);
std::string format_pattern(const grammar::Pattern& pattern);

// Every comment of a text, in order. Strings are skipped, so a `//` inside a
// string literal is not a comment.
std::vector<SourceComment> source_comments(std::string_view text);

}  // namespace lirn
