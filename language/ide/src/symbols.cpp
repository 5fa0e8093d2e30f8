// Outline of Lirn files. Rules and tests are placed by searching the lines
// for their headers (the grammar records place whole items, not the names
// the outline selects), and the schema group is read from the text alone.
#include "lirn/ide/symbols.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "lirn/syntax/grammar/program.hpp"
#include "lirn/ide/rule_headers.hpp"
#include "lirn/ide/selection_range.hpp"
#include "lirn/text/lines.hpp"
#include "lirn/text/unicode.hpp"
#include "lirn/text/utf8.hpp"

namespace lirn {
namespace {

using Lines = std::vector<std::string_view>;

std::uint32_t saturate(std::size_t value) {
  return value > UINT32_MAX ? UINT32_MAX : static_cast<std::uint32_t>(value);
}

bool contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }
bool starts_with(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

std::size_t line_length(const Lines& lines, std::size_t n) { return n < lines.size() ? lines[n].size() : 0; }

Position at(std::size_t line, std::size_t column) { return {saturate(line), saturate(column)}; }

// Removes leading and trailing Unicode white space.
std::string_view trim(std::string_view text) {
  std::size_t begin = text.size();
  std::size_t end = 0;
  for (std::size_t i = 0; i < text.size();) {
    const DecodedChar c = decode_utf8(text, i);
    if (!is_white_space(c.value)) {
      if (begin == text.size()) begin = i;
      end = i + c.width;
    }
    i += c.width;
  }
  return begin < end ? text.substr(begin, end - begin) : std::string_view{};
}

// Byte offset of the first white-space character (or of any of `stops`).
std::string_view cut_at(std::string_view text, std::string_view stops, bool at_white_space) {
  for (std::size_t i = 0; i < text.size();) {
    const DecodedChar c = decode_utf8(text, i);
    if ((at_white_space && is_white_space(c.value)) || (c.width == 1 && contains(stops, text.substr(i, 1))))
      return text.substr(0, i);
    i += c.width;
  }
  return text;
}

DocumentSymbol symbol(std::string name, std::optional<std::string> detail, SymbolKind kind, Range range,
                      Range selection) {
  return {std::move(name), std::move(detail), kind, range, selection, std::nullopt};
}

// Each rule on the first line holding its header; rules not found are left out.
std::vector<DocumentSymbol> rule_symbols(const lirn::Program& program, const RuleHeaderIndex& headers,
                                         const Lines& lines) {
  std::vector<DocumentSymbol> out;
  for (const RuleAst& rule : program.rules) {
    const auto place = headers.first_on_a_line(rule.name);
    if (!place) continue;
    const std::size_t i = place->line;
    const char* detail = rule.effect == EffectAst::Allow ? "Allow rule" : "Deny rule";
    out.push_back(symbol(rule.name, detail, SymbolKind::Function, {at(i, 0), at(i, line_length(lines, i))},
                         {at(i, 0), at(i, rule.name.size())}));
  }
  return out;
}

// Last line of a test block starting at line `e`: the first line whose
// closing brace brings the per-line depth back to 0 (each line counts at
// most one "{" and one "}").
std::size_t test_end_line(const Lines& lines, std::size_t e) {
  long depth = 0;
  for (std::size_t m = e; m < lines.size(); ++m) {
    if (contains(lines[m], "{")) ++depth;
    if (contains(lines[m], "}")) {
      --depth;
      if (depth <= 0) return m;
    }
  }
  return e;
}

constexpr std::string_view kTestHeader = "test \"";

// The first line holding `test "NAME"` for every NAME written without a
// quote inside, found in one pass over the lines.
std::unordered_map<std::string_view, std::size_t> test_header_lines(const Lines& lines) {
  std::unordered_map<std::string_view, std::size_t> first;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string_view line = lines[i];
    for (std::size_t p = line.find(kTestHeader); p != std::string_view::npos; p = line.find(kTestHeader, p + 1)) {
      const std::size_t begin = p + kTestHeader.size();
      const std::size_t quote = line.find('"', begin);
      if (quote != std::string_view::npos) first.emplace(line.substr(begin, quote - begin), i);
    }
  }
  return first;
}

std::optional<std::size_t> test_header_line(const Lines& lines,
                                            const std::unordered_map<std::string_view, std::size_t>& first,
                                            const std::string& name) {
  if (name.find('"') == std::string::npos) {
    const auto it = first.find(name);
    if (it == first.end()) return std::nullopt;
    return it->second;
  }
  // A name holding a quote (escaped in the source) is searched for directly.
  const std::string header = std::string(kTestHeader) + name + "\"";
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (contains(lines[i], header)) return i;
  }
  return std::nullopt;
}

std::vector<DocumentSymbol> test_symbols(const grammar::Program& program, const Lines& lines) {
  const auto first = test_header_lines(lines);
  std::vector<DocumentSymbol> out;
  for (const grammar::TopLevelItem& item : program.items) {
    const auto* test = std::get_if<grammar::TopLevelItem::Test>(&item.node);
    if (!test) continue;
    const std::string name(grammar::strip_quotes(test->def.name));
    std::size_t e = 0;
    std::size_t m = 0;
    if (const auto line = test_header_line(lines, first, name)) {
      e = *line;
      m = test_end_line(lines, e);
    }
    out.push_back(symbol(name, "test", SymbolKind::Method, {at(e, 0), at(m, line_length(lines, m))},
                         {at(e, 0), at(e, name.size() + 7)}));
  }
  return out;
}

long brace_balance(std::string_view line) {
  long sum = 0;
  for (char c : line) sum += c == '{' ? 1 : c == '}' ? -1 : 0;
  return sum;
}

// Index at which the schema walk continues after a `mod` block opening at
// line q: past the first later line whose end brings the running brace sum
// to 0, and past a lone ";" line right after it.
std::size_t mod_continue_index(const Lines& lines, std::size_t q) {
  long sum = brace_balance(lines[q]);
  for (std::size_t l = q + 1; l < lines.size(); ++l) {
    sum += brace_balance(lines[l]);
    if (sum != 0) continue;
    return l + 1 < lines.size() && trim(lines[l + 1]) == ";" ? l + 2 : l + 1;
  }
  return lines.size();
}

struct MemberKeyword {
  std::string_view prefix;
  std::size_t min_length;  // the trimmed line must be longer than this
  SymbolKind kind;
};

constexpr MemberKeyword kMemberKeywords[] = {
    {"actor ", 5, SymbolKind::Class},
    {"resource ", 8, SymbolKind::Struct},
    {"action ", 5, SymbolKind::Event},
    {"abstract ", 5, SymbolKind::Interface},
};

std::string_view strip_all_quotes(std::string_view text) {
  while (!text.empty() && text.front() == '"') text.remove_prefix(1);
  while (!text.empty() && text.back() == '"') text.remove_suffix(1);
  return text;
}

// The member's last line: for a line that opens a brace it does not close,
// the first line where the running brace sum drops to 0 or below (line
// `last` at most); otherwise the member's own line.
std::size_t member_end_line(const Lines& lines, std::size_t k, std::size_t last, std::string_view t2) {
  if (!contains(t2, "{") || contains(t2, "}")) return k;
  long sum = 0;
  for (std::size_t l = k; l <= last && l < lines.size(); ++l) {
    sum += brace_balance(lines[l]);
    if (sum <= 0) return l;
  }
  return last;
}

std::optional<DocumentSymbol> member_symbol(const Lines& lines, std::size_t k, std::size_t last) {
  const std::string_view t2 = trim(lines[k]);
  if (t2.size() <= 5) return std::nullopt;
  for (const MemberKeyword& keyword : kMemberKeywords) {
    if (t2.size() <= keyword.min_length || !starts_with(t2, keyword.prefix)) continue;
    const std::string_view rest = trim(t2.substr(keyword.prefix.size()));
    const std::string_view name = strip_all_quotes(cut_at(rest, " ;{", false));
    if (name.empty()) return std::nullopt;
    const std::string_view word = keyword.prefix.substr(0, keyword.prefix.size() - 1);
    const std::size_t end = member_end_line(lines, k, last, t2);
    return symbol(std::string(word) + " " + std::string(name), std::nullopt, keyword.kind,
                  {at(k, 0), at(end, line_length(lines, end))}, {at(k, 0), at(k, word.size() + name.size() + 1)});
  }
  return std::nullopt;
}

DocumentSymbol mod_symbol(const Lines& lines, std::size_t q, std::size_t last) {
  const std::string_view rest = trim(trim(lines[q]).substr(3));
  const std::string name = starts_with(rest, "{") ? "(unnamed)" : std::string(cut_at(rest, "{", true));
  std::vector<DocumentSymbol> members;
  for (std::size_t k = q; k <= last && k < lines.size(); ++k) {
    if (auto member = member_symbol(lines, k, last)) members.push_back(std::move(*member));
  }
  DocumentSymbol block = symbol("mod " + name, std::nullopt, SymbolKind::Module,
                                {at(q, 0), at(last, line_length(lines, last))}, {at(q, 0), at(q, lines[q].size())});
  if (!members.empty()) block.children = std::move(members);
  return block;
}

bool uses_schema(const Lines& lines) {
  for (std::string_view line : lines) {
    if (starts_with(trim(line), "use schema")) return true;
  }
  return false;
}

std::vector<DocumentSymbol> schema_symbols(const Lines& lines) {
  std::vector<DocumentSymbol> out;
  for (std::size_t q = 0; q < lines.size();) {
    const std::string_view t = trim(lines[q]);
    if (t.size() > 3 && (starts_with(t, "mod ") || starts_with(t, "mod{"))) {
      const std::size_t next = mod_continue_index(lines, q);
      out.push_back(mod_symbol(lines, q, next - 1));
      q = next;
    } else if (t.size() >= 7 && starts_with(t, "assert ") && contains(lines[q], ";")) {
      const std::string_view name = cut_at(t.substr(7), "<", true);
      out.push_back(symbol("assert " + std::string(name), std::nullopt, SymbolKind::Constant,
                           {at(q, 0), at(q, t.size())}, {at(q, 0), at(q, name.size() + 7)}));
      ++q;
    } else {
      ++q;
    }
  }
  return out;
}

// A group spanning its children's lines, with its selection on its first line.
DocumentSymbol group(std::string name, std::string detail, std::vector<DocumentSymbol> children, const Lines& lines) {
  const std::size_t first = children.front().range.start.line;
  const std::size_t last = children.back().range.end.line;
  DocumentSymbol out = symbol(std::move(name), std::move(detail), SymbolKind::Namespace,
                              {at(first, 0), at(last, line_length(lines, last))}, {at(first, 0), at(first, 5)});
  out.children = std::move(children);
  return out;
}

}  // namespace

std::vector<DocumentSymbol> document_symbols(std::string_view text) {
  const grammar::GrammarParse parse = grammar::parse_grammar(text);
  if (!parse.program) return {};
  const Lines lines = split_lines(text);
  const lirn::Program program = parse.program->to_ast();
  std::vector<DocumentSymbol> out;
  if (uses_schema(lines)) {
    std::vector<DocumentSymbol> items = schema_symbols(lines);
    const std::size_t last = items.empty() ? 0 : items.back().range.end.line;
    DocumentSymbol schema = symbol("Schema", std::to_string(items.size()) + " items", SymbolKind::Namespace,
                                   {at(0, 0), at(last, line_length(lines, last))}, {at(0, 0), at(0, 11)});
    schema.children = std::move(items);
    out.push_back(std::move(schema));
  }
  std::vector<DocumentSymbol> rules = rule_symbols(program, RuleHeaderIndex(text), lines);
  if (!rules.empty()) {
    const std::string detail = std::to_string(rules.size()) + " rules";
    out.push_back(group("Rules", detail, std::move(rules), lines));
  }
  std::vector<DocumentSymbol> tests = test_symbols(*parse.program, lines);
  if (!tests.empty()) {
    const std::string detail = std::to_string(tests.size()) + " tests";
    out.push_back(group("Tests", detail, std::move(tests), lines));
  }
  for (DocumentSymbol& symbol : out) clamp_selection_range(symbol);
  return out;
}

}  // namespace lirn
