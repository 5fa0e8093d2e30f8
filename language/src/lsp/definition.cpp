/*
 * Supports go-to-definition of policy rules for the language server. find_rule_locations parses
 * the whole text, takes rule names from the AST, and looks up where each name first appears after
 * `allow ` or `deny ` in the split lines. find_definition extracts the word of letters, digits and
 * underscores under a cursor given in code points, then returns the first location whose name
 * equals that word. If parsing fails, there are no locations and so no definition.
 */
#include "lirn/lsp/definition.hpp"

#include "lirn/grammar/program.hpp"
#include "lirn/text/lines.hpp"
#include "lirn/text/unicode.hpp"
#include "lirn/text/utf8.hpp"

namespace lirn {

namespace {

bool is_word_char(char32_t c) { return c == U'_' || is_alphanumeric(c); }

std::vector<char32_t> decode_line(std::string_view line) {
  std::vector<char32_t> chars;
  for (std::size_t i = 0; i < line.size();) {
    const DecodedChar d = decode_utf8(line, i);
    chars.push_back(d.value);
    i += d.width;
  }
  return chars;
}

std::string encode(const std::vector<char32_t>& chars, std::size_t begin, std::size_t end) {
  std::string out;
  for (std::size_t i = begin; i < end; ++i) append_utf8(out, chars[i]);
  return out;
}

// Plain substring search over zero-based lines: the first line containing the keyword, a space and
// the name wins. Allow is tried before deny on each line, and start and end are byte offsets
// within that line.
std::optional<RuleLocation> locate(const std::vector<std::string_view>& lines, const std::string& name) {
  for (std::size_t n = 0; n < lines.size(); ++n) {
    for (const std::string_view keyword : {std::string_view("allow "), std::string_view("deny ")}) {
      const std::size_t p = lines[n].find(std::string(keyword) + name);
      if (p == std::string_view::npos) continue;
      const auto start = static_cast<std::uint32_t>(p + keyword.size());
      return RuleLocation{name, static_cast<std::uint32_t>(n), start,
                          start + static_cast<std::uint32_t>(name.size())};
    }
  }
  return std::nullopt;
}

}  // namespace

std::vector<RuleLocation> find_rule_locations(std::string_view text) {
  const grammar::GrammarParse parsed = grammar::parse_grammar(text);
  if (!parsed.program) return {};
  const std::vector<std::string_view> lines = split_lines(text);
  std::vector<RuleLocation> out;
  for (const auto& rule : parsed.program->to_ast().rules) {
    if (auto location = locate(lines, rule.name)) out.push_back(std::move(*location));
  }
  return out;
}

std::optional<RuleLocation> find_definition(std::string_view text, std::uint32_t line,
                                            std::uint32_t character) {
  const std::vector<std::string_view> lines = split_lines(text);
  if (line >= lines.size()) return std::nullopt;
  const std::vector<char32_t> chars = decode_line(lines[line]);
  if (character >= chars.size()) return std::nullopt;
  // Expands both ways from the cursor over word characters. On `deny foo_1;` with character 6,
  // begin moves back to 5 and end forward to 10, giving `foo_1`.
  std::size_t begin = character;
  while (begin > 0 && is_word_char(chars[begin - 1])) --begin;
  std::size_t end = character;
  while (end < chars.size() && is_word_char(chars[end])) ++end;
  // The cursor sits on a non-word character with no word character just before it.
  if (begin == end) return std::nullopt;
  const std::string word = encode(chars, begin, end);
  // The text is parsed again on each call, and the first location with a matching name is
  // returned.
  for (auto& location : find_rule_locations(text)) {
    if (location.name == word) return std::move(location);
  }
  return std::nullopt;
}

}  // namespace lirn
