// Go to definition: the word under the cursor names a rule; the rule's
// record says where its name is written.
#include "lirn/ide/definition.hpp"

#include <variant>

#include "lirn/text/line_index.hpp"
#include "lirn/text/unicode.hpp"
#include "lirn/text/utf8.hpp"

namespace lirn {
namespace {

bool is_word_char(char32_t c) { return c == U'_' || is_alphanumeric(c); }

// UTF-8 continuation bytes have the bit pattern 10xxxxxx.
bool is_continuation(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

// Start of the character before `offset`.
std::size_t previous_char(std::string_view text, std::size_t offset) {
  // Needs an offset above 0, which word_at ensures by checking `begin > 0` before each call.
  std::size_t at = offset - 1;
  while (at > 0 && is_continuation(text[at])) --at;
  return at;
}

bool ends_line(std::string_view text, std::size_t at) {
  return at >= text.size() || text[at] == '\n' || text.substr(at, 2) == "\r\n";
}

// The word around `offset`: the word characters before it and from it on.
std::string_view word_at(std::string_view text, std::size_t offset) {
  while (offset > 0 && offset < text.size() && is_continuation(text[offset])) --offset;
  // A cursor at a line's end or at the text's end gives no word, even right after the last letter
  // of one.
  if (ends_line(text, offset)) return {};
  std::size_t begin = offset;
  while (begin > 0) {
    const std::size_t before = previous_char(text, begin);
    if (!is_word_char(decode_utf8(text, before).value)) break;
    begin = before;
  }
  std::size_t end = offset;
  while (end < text.size()) {
    const DecodedChar c = decode_utf8(text, end);
    if (!is_word_char(c.value)) break;
    end += c.width;
  }
  return text.substr(begin, end - begin);
}

RuleLocation location_of(const grammar::RuleDef& rule) {
  // The span's 1-based line and columns become 0-based. The rule must have a name, which
  // find_definition checks before calling this.
  const grammar::SourceSpan& span = rule.name->span;
  return RuleLocation{grammar::rule_name(rule), span.start_byte,       span.end_byte,
                      span.start_line - 1,      span.start_column - 1, span.end_column - 1};
}

}  // namespace

std::optional<RuleLocation> find_definition(const grammar::GrammarParse& parse, std::string_view text,
                                            std::size_t byte_offset) {
  if (!parse.program) return std::nullopt;
  const std::string_view word = word_at(text, byte_offset);
  if (word.empty()) return std::nullopt;
  for (const auto& item : parse.program->items) {
    const auto* rule = std::get_if<grammar::TopLevelItem::Rule>(&item.node);
    // The first named top-level rule whose name equals the word wins; unnamed rules and rules
    // inside mods are never matched.
    if (rule && rule->def.name && grammar::rule_name(rule->def) == word) return location_of(rule->def);
  }
  return std::nullopt;
}

std::optional<RuleLocation> find_definition(std::string_view text, std::uint32_t line, std::uint32_t character) {
  const LineIndex lines(text, LineBreaks::Newline);
  // `character` is taken as a UTF-8 byte count within the line, and the whole text is parsed again
  // on every call.
  const std::size_t offset = lines.offset(Position{line, character}, PositionEncoding::Utf8);
  return find_definition(grammar::parse_grammar(text), text, offset);
}

}  // namespace lirn
