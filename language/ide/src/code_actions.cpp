#include "lirn/ide/code_actions.hpp"

#include <cctype>

#include "lirn/syntax/lexer.hpp"
#include "lirn/ide/lint.hpp"
#include "lirn/ide/rule_headers.hpp"
#include "lirn/syntax/parser.hpp"
#include "lirn/text/lines.hpp"

namespace lirn {

namespace {

bool contains(std::string_view line, std::string_view what) { return line.find(what) != std::string_view::npos; }

// Where a reported `forall` is: line index and the byte range of the word.
struct ForallLocation {
  std::uint32_t line = 0;
  std::uint32_t start = 0;
  std::uint32_t end = 0;
};

bool is_blank(std::string_view text) { return text.find_first_not_of(" \t") == std::string_view::npos; }

bool is_plain_field_name(std::string_view name) {
  if (name.empty() || std::isdigit(static_cast<unsigned char>(name[0]))) return false;
  for (const char c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
  }
  return keyword_or_ident(name).is(TokenKind::Ident);
}

// The guard condition. The prefix form `has a.b` is read only by the
// hand-written parser; the grammar behind syntax diagnostics and formatting
// takes `a has b`, which the parser reads as the same path. So the infix
// form is used whenever the path is plain fields (no index or variable
// segment) ending in a field after a prefix, and the prefix form otherwise.
std::string guard_condition(std::string_view path_text) {
  const std::size_t dot = path_text.rfind('.');
  if (dot != std::string_view::npos && dot > 0 && path_text.find('[') == std::string_view::npos &&
      is_plain_field_name(path_text.substr(dot + 1))) {
    return std::string(path_text.substr(0, dot)) + " has " + std::string(path_text.substr(dot + 1));
  }
  return "has " + std::string(path_text);
}

// The text inserted before the `forall`. When only indentation precedes it,
// the guard goes on a line of its own and the `forall` keeps its
// indentation. When code precedes it on the line (`allow r if forall ...`),
// repeating that code on the next line would duplicate the rule header and
// break the file, so the guard is inserted inline instead.
std::string guard_text(std::string_view path_text, std::string_view before_forall) {
  std::string guard = guard_condition(path_text) + " and";
  if (is_blank(before_forall)) return guard + "\n" + std::string(before_forall);
  return guard + " ";
}

// The first "forall" on a line from `header` on that also holds `path_text`.
std::optional<ForallLocation> find_forall_from(const std::vector<std::string_view>& lines, std::size_t header,
                                               std::string_view path_text) {
  for (std::size_t i = header; i < lines.size(); ++i) {
    const std::size_t at = lines[i].find("forall");
    if (at != std::string_view::npos && contains(lines[i], path_text)) {
      return ForallLocation{static_cast<std::uint32_t>(i), static_cast<std::uint32_t>(at),
                            static_cast<std::uint32_t>(at + 6)};
    }
  }
  return std::nullopt;
}

}  // namespace

std::vector<LspCodeAction> code_actions(std::string_view text) {
  std::vector<LspCodeAction> out;
  auto program = Parser::parse_with_tests(text);
  if (!program) return out;
  const std::vector<LintWarning> warnings = lint_program(*program);
  if (warnings.empty()) return out;
  const auto lines = split_lines(text);
  // Headers are indexed once: a search from the first line per finding made
  // large files quadratic.
  const RuleHeaderIndex headers(text);
  for (const auto& warning : warnings) {
    if (warning.code != kW001) continue;
    const auto header = headers.first_on_a_line(warning.rule_name);
    if (!header) continue;
    auto where = find_forall_from(lines, header->line, warning.path_text);
    if (!where) continue;
    const std::string_view before = lines[where->line].substr(0, where->start);
    out.push_back(LspCodeAction{
        "Add `has " + warning.path_text + "` guard",
        "quickfix",
        {LspTextEdit{guard_text(warning.path_text, before), where->line, where->start, where->start}},
        std::string(kW001),
    });
  }
  return out;
}

}  // namespace lirn
