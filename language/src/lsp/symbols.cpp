/*
 * Builds the document outline of a policy file as up to three top-level Namespace groups, Schema,
 * Rules and Tests, each holding child symbols. The text is parsed only to learn rule names,
 * effects and test names, and to give up when parsing fails. Ranges come from line-based text
 * searches over the split lines. The schema part comes from scanning lines alone, using brace
 * counting to bound mod blocks and their actor, resource, action and abstract members. Positions
 * use zero-based lines and byte columns.
 */
#include "lirn/lsp/symbols.hpp"

#include <optional>
#include <string>

#include "lirn/grammar/program.hpp"
#include "lirn/text/lines.hpp"

namespace lirn {

namespace {

using Lines = std::vector<std::string_view>;

std::string_view trim(std::string_view s) {
  const auto is_space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; };
  while (!s.empty() && is_space(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_space(s.back())) s.remove_suffix(1);
  return s;
}

std::uint32_t u32(std::size_t n) { return static_cast<std::uint32_t>(n); }

// Gives 0 for a line past the end, so a range ending there gets column 0.
std::uint32_t line_length(const Lines& lines, std::size_t n) {
  return n < lines.size() ? u32(lines[n].size()) : 0;
}

Range line_range(const Lines& lines, std::size_t first, std::size_t last) {
  return Range{{u32(first), 0}, {u32(last), line_length(lines, last)}};
}

Range head_range(std::size_t line, std::size_t length) { return Range{{u32(line), 0}, {u32(line), u32(length)}}; }

DocumentSymbol symbol(std::string name, std::optional<std::string> detail, SymbolKind kind, Range range,
                      Range selection) {
  DocumentSymbol s;
  s.name = std::move(name);
  s.detail = std::move(detail);
  s.kind = kind;
  s.range = range;
  s.selection_range = selection;
  return s;
}

// A rule's range is the first line containing `allow name` or `deny name`, whichever its effect; a
// rule with no such line gets no symbol. The selection starts at column 0 and spans as many bytes
// as the name has.
std::vector<DocumentSymbol> rule_symbols(const lirn::Program& ast, const Lines& lines) {
  std::vector<DocumentSymbol> out;
  for (const auto& rule : ast.rules) {
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (lines[i].find("allow " + rule.name) == std::string_view::npos &&
          lines[i].find("deny " + rule.name) == std::string_view::npos) {
        continue;
      }
      out.push_back(symbol(rule.name, rule.effect == EffectAst::Allow ? "Allow rule" : "Deny rule",
                           SymbolKind::Function, line_range(lines, i, i), head_range(i, rule.name.size())));
      break;
    }
  }
  return out;
}

std::vector<DocumentSymbol> test_symbols(const grammar::Program& program, const Lines& lines) {
  std::vector<DocumentSymbol> out;
  for (const auto& item : program.items) {
    const auto* test = std::get_if<grammar::TopLevelItem::Test>(&item.node);
    if (test == nullptr) continue;
    const std::string name(grammar::strip_quotes(test->def.name));
    const std::string header = "test \"" + name + "\"";
    std::size_t start = 0;
    std::size_t end = 0;
    for (std::size_t e = 0; e < lines.size(); ++e) {
      if (lines[e].find(header) == std::string_view::npos) continue;
      start = e;
      end = e;
      long depth = 0;
      for (std::size_t m = e; m < lines.size(); ++m) {
        if (lines[m].find('{') != std::string_view::npos) ++depth;
        if (lines[m].find('}') != std::string_view::npos && --depth <= 0) {
          end = m;
          break;
        }
      }
      break;
    }
    out.push_back(symbol(name, "test", SymbolKind::Method, line_range(lines, start, end),
                         head_range(start, name.size() + 7)));
  }
  return out;
}

// Counts every brace character, unlike test_symbols, which counts at most one of each per line.
long brace_balance(std::string_view line) {
  long sum = 0;
  for (const char c : line) sum += c == '{' ? 1 : c == '}' ? -1 : 0;
  return sum;
}

// Matches a trimmed line that starts with one of four keywords and a space, and names the member
// after the next word, cut at space, `;` or `{` and stripped of quotes: `resource "Doc";` gives
// `resource Doc`. A line that opens a brace without closing it extends to the line where the
// running brace balance from k falls to zero, or to block_end if it never does.
std::optional<DocumentSymbol> member_symbol(const Lines& lines, std::size_t k, std::size_t block_end) {
  struct Kind {
    std::string_view keyword;
    SymbolKind kind;
    std::size_t min_length;
  };
  static constexpr Kind kKinds[] = {{"actor", SymbolKind::Class, 5},
                                    {"resource", SymbolKind::Struct, 8},
                                    {"action", SymbolKind::Event, 5},
                                    {"abstract", SymbolKind::Interface, 5}};
  const std::string_view t = trim(lines[k]);
  for (const auto& kind : kKinds) {
    if (t.size() <= kind.min_length || !t.starts_with(std::string(kind.keyword) + " ")) continue;
    std::string_view rest = trim(t.substr(kind.keyword.size() + 1));
    rest = rest.substr(0, std::min(rest.find_first_of(" ;{"), rest.size()));
    while (rest.starts_with('"')) rest.remove_prefix(1);
    while (rest.ends_with('"')) rest.remove_suffix(1);
    if (rest.empty()) return std::nullopt;
    std::size_t last = k;
    if (t.find('{') != std::string_view::npos && t.find('}') == std::string_view::npos) {
      last = block_end;
      long sum = 0;
      for (std::size_t n = k; n <= block_end && n < lines.size(); ++n) {
        sum += brace_balance(lines[n]);
        if (sum <= 0) {
          last = n;
          break;
        }
      }
    }
    const std::string name = std::string(kind.keyword) + " " + std::string(rest);
    return symbol(name, std::nullopt, kind.kind, line_range(lines, k, last),
                  head_range(k, kind.keyword.size() + rest.size() + 1));
  }
  return std::nullopt;
}

// A `mod` block at line q: its symbol and the line where the walk goes on.
std::pair<DocumentSymbol, std::size_t> mod_symbol(const Lines& lines, std::size_t q) {
  const std::string_view t = trim(lines[q]);
  const std::string_view r = trim(t.substr(3));
  const std::string name =
      r.starts_with('{') ? "(unnamed)" : std::string(r.substr(0, std::min(r.find_first_of(" \t\n\r\f\v{"), r.size())));
  std::size_t next = lines.size();
  long sum = brace_balance(lines[q]);
  for (std::size_t l = q + 1; l < lines.size(); ++l) {
    sum += brace_balance(lines[l]);
    if (sum == 0) {
      next = (l + 1 < lines.size() && trim(lines[l + 1]) == ";") ? l + 2 : l + 1;
      break;
    }
  }
  const std::size_t last = next - 1;
  std::vector<DocumentSymbol> members;
  // The scan starts at the mod line itself. Trimmed lines of five characters or fewer cannot hold
  // a keyword, a space and a name.
  for (std::size_t k = q; k <= last && k < lines.size(); ++k) {
    if (trim(lines[k]).size() <= 5) continue;
    if (auto member = member_symbol(lines, k, last)) members.push_back(std::move(*member));
  }
  DocumentSymbol block = symbol("mod " + name, std::nullopt, SymbolKind::Module, line_range(lines, q, last),
                                head_range(q, lines[q].size()));
  // children is set only when members were found, otherwise it is left as it was.
  if (!members.empty()) block.children = std::move(members);
  return {std::move(block), next};
}

// Walks the lines once. A `mod` line hands off to mod_symbol and the walk jumps past its block, so
// members are not listed twice. An `assert` line with a `;` anywhere becomes a Constant named by
// the word that ends at white space or `<`.
std::vector<DocumentSymbol> schema_symbols(const Lines& lines) {
  std::vector<DocumentSymbol> out;
  for (std::size_t q = 0; q < lines.size();) {
    const std::string_view t = trim(lines[q]);
    if (t.size() > 3 && (t.starts_with("mod ") || t.starts_with("mod{"))) {
      auto [block, next] = mod_symbol(lines, q);
      out.push_back(std::move(block));
      q = next;
      continue;
    }
    if (t.size() >= 7 && t.starts_with("assert ") && lines[q].find(';') != std::string_view::npos) {
      const std::string_view rest = t.substr(7);
      const std::string_view name = rest.substr(0, std::min(rest.find_first_of(" \t\n\r\f\v<"), rest.size()));
      out.push_back(symbol("assert " + std::string(name), std::nullopt, SymbolKind::Constant,
                           head_range(q, t.size()), head_range(q, name.size() + 7)));
    }
    ++q;
  }
  return out;
}

DocumentSymbol group(std::string name, std::string detail, std::vector<DocumentSymbol> children, const Lines& lines,
                     std::size_t start, std::size_t selection_length) {
  const std::size_t end = children.empty() ? 0 : children.back().range.end.line;
  DocumentSymbol g = symbol(std::move(name), std::move(detail), SymbolKind::Namespace, line_range(lines, start, end),
                            head_range(start, selection_length));
  g.children = std::move(children);
  clamp_selection_range(g);
  return g;
}

}  // namespace

std::vector<DocumentSymbol> document_symbols(std::string_view text) {
  const grammar::GrammarParse parsed = grammar::parse_grammar(text);
  if (!parsed.program) return {};
  const Lines lines = split_lines(text);
  std::vector<DocumentSymbol> rules = rule_symbols(parsed.program->to_ast(), lines);
  std::vector<DocumentSymbol> tests = test_symbols(*parsed.program, lines);

  std::vector<DocumentSymbol> out;
  bool uses_schema = false;
  for (const auto line : lines) uses_schema = uses_schema || trim(line).starts_with("use schema");
  if (uses_schema) {
    std::vector<DocumentSymbol> schema = schema_symbols(lines);
    const std::string detail = std::to_string(schema.size()) + " items";
    out.push_back(group("Schema", detail, std::move(schema), lines, 0, 11));
  }
  if (!rules.empty()) {
    const std::size_t start = rules.front().range.start.line;
    const std::string detail = std::to_string(rules.size()) + " rules";
    out.push_back(group("Rules", detail, std::move(rules), lines, start, 5));
  }
  if (!tests.empty()) {
    const std::size_t start = tests.front().range.start.line;
    const std::string detail = std::to_string(tests.size()) + " tests";
    out.push_back(group("Tests", detail, std::move(tests), lines, start, 5));
  }
  return out;
}

}  // namespace lirn
