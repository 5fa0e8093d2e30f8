// Go to definition: rule headers are found by searching each line for the
// effect keyword followed by the rule name. The grammar records place whole
// items (`TopLevelItem::span`) but not a rule's name, which is what the
// editor selects.
#include "lirn/ide/definition.hpp"

#include <array>
#include <cstddef>
#include <utility>

#include "lirn/syntax/grammar/program.hpp"
#include "lirn/ide/rule_headers.hpp"
#include "lirn/text/lines.hpp"
#include "lirn/text/positions.hpp"
#include "lirn/text/unicode.hpp"
#include "lirn/text/utf8.hpp"

namespace lirn {
namespace {

bool is_word_char(char32_t c) { return c == U'_' || is_alphanumeric(c); }

std::uint32_t saturate(std::size_t value) {
  return value > UINT32_MAX ? UINT32_MAX : static_cast<std::uint32_t>(value);
}

// Whether the name that ends at byte `end` of `line` really ends there, and
// is not the prefix of a longer name.
bool ends_word(std::string_view line, std::size_t end) {
  return end >= line.size() || !is_word_char(decode_utf8(line, end).value);
}

std::optional<std::size_t> find_after(std::string_view line, std::string_view keyword, std::string_view name) {
  const std::string needle = std::string(keyword) + std::string(name);
  for (std::size_t p = line.find(needle); p != std::string_view::npos; p = line.find(needle, p + 1)) {
    if (ends_word(line, p + needle.size())) return p + keyword.size();
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::size_t> find_rule_header(std::string_view line, std::string_view name) {
  if (auto p = find_after(line, "allow ", name)) return p;
  return find_after(line, "deny ", name);
}

namespace {

// The first of the grammar's rules named `name` whose header is found.
std::optional<RuleLocation> locate_rule(std::string_view text, const std::string& name) {
  const grammar::GrammarParse parse = grammar::parse_grammar(text);
  if (!parse.program) return std::nullopt;
  const lirn::Program program = parse.program->to_ast();
  const RuleHeaderIndex headers(text);
  for (const RuleAst& rule : program.rules) {
    if (rule.name != name) continue;
    const auto place = headers.first_on_a_line(rule.name);
    if (!place) continue;
    return RuleLocation{rule.name, saturate(place->line), saturate(place->column),
                        saturate(place->column + rule.name.size())};
  }
  return std::nullopt;
}

}  // namespace

std::optional<RuleLocation> find_definition(std::string_view text, std::uint32_t line, std::uint32_t character) {
  const std::vector<std::string_view> lines = split_lines(text);
  if (line >= lines.size()) return std::nullopt;
  const std::vector<LineChar> chars = decode_line(lines[line]);
  const std::size_t cursor = char_index_at(chars, lines[line].size(), character);
  if (cursor >= chars.size()) return std::nullopt;
  std::size_t begin = cursor;
  while (begin > 0 && is_word_char(chars[begin - 1].value)) --begin;
  std::size_t end = cursor;
  while (end < chars.size() && is_word_char(chars[end].value)) ++end;
  if (begin == end) return std::nullopt;
  std::string word;
  for (std::size_t i = begin; i < end; ++i) append_utf8(word, chars[i].value);
  // Only the rules of that name need placing: the first one found wins.
  return locate_rule(text, word);
}

}  // namespace lirn
