#include "lirn/ide/code_actions.hpp"

#include <cctype>

#include "lirn/ide/lint.hpp"
#include "lirn/syntax/lexer.hpp"

namespace lirn {

namespace {

bool is_blank(std::string_view text) { return text.find_first_not_of(" \t") == std::string_view::npos; }

bool is_plain_field_name(std::string_view name) {
  if (name.empty() || std::isdigit(static_cast<unsigned char>(name[0]))) return false;
  for (const char c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
  }
  return keyword_or_ident(name).is(TokenKind::Ident);
}

// The guard condition: the infix form `a has b` whenever the path is plain
// fields (no index or variable segment) ending in a field after a prefix,
// the prefix form `has a` otherwise (a one-segment path has no prefix to put
// before `has`). Both read as the same path.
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

LspCodeAction guard_fix(const LintWarning& warning, std::string_view text) {
  const grammar::SourceSpan& at = warning.forall;
  const std::uint32_t column = at.start_column - 1;
  const std::string_view before = text.substr(at.start_byte - column, column);
  return LspCodeAction{
      "Add `has " + warning.path_text + "` guard",
      "quickfix",
      {LspTextEdit{guard_text(warning.path_text, before), at.start_line - 1, column, column, at.start_byte}},
      std::string(kW001),
  };
}

}  // namespace

std::vector<LspCodeAction> code_actions(const grammar::GrammarParse& parse, std::string_view text) {
  std::vector<LspCodeAction> out;
  if (!parse.program || !parse.errors.empty()) return out;
  for (const auto& warning : lint_items(parse.program->items)) {
    // A text other than the parsed one cannot hold the place; no fix then.
    const bool placed = warning.forall.start_byte <= text.size() && warning.forall.start_column >= 1 &&
                        warning.forall.start_column - 1 <= warning.forall.start_byte;
    if (warning.code == kW001 && placed) out.push_back(guard_fix(warning, text));
  }
  return out;
}

std::vector<LspCodeAction> code_actions(std::string_view text) {
  return code_actions(grammar::parse_grammar(text), text);
}

}  // namespace lirn
