// Outline of Cedar policy files. Policies are placed by searching the text's
// lines for their effect keyword, as the parser keeps no positions.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "lirn/cedar/parser.hpp"
#include "lirn/ide/cedar_symbols.hpp"
#include "lirn/ide/selection_range.hpp"
#include "lirn/text/lines.hpp"

namespace lirn {
namespace {

std::uint32_t saturate(std::size_t value) {
  return value > UINT32_MAX ? UINT32_MAX : static_cast<std::uint32_t>(value);
}

bool contains(std::string_view line, std::string_view part) { return line.find(part) != std::string_view::npos; }

// The value of the first `id` annotation when it has one, else "policy_{n}".
std::string policy_name(const cedar::CedarPolicy& policy, std::size_t index) {
  for (const cedar::CedarAnnotation& annotation : policy.annotations) {
    if (annotation.key != "id") continue;
    if (annotation.value) return *annotation.value;
    break;
  }
  return "policy_" + std::to_string(index);
}

// For every line i, the first line at or after i that holds `keyword` and
// either "principal" or "(" (lines.size() when none). Computed once, so a
// file of many policies that are never found stays linear.
std::vector<std::size_t> next_policy_lines(const std::vector<std::string_view>& lines, std::string_view keyword) {
  std::vector<std::size_t> next(lines.size() + 1, lines.size());
  for (std::size_t i = lines.size(); i-- > 0;) {
    const bool match = contains(lines[i], keyword) && (contains(lines[i], "principal") || contains(lines[i], "("));
    next[i] = match ? i : next[i + 1];
  }
  return next;
}

}  // namespace

std::vector<DocumentSymbol> cedar_document_symbols(std::string_view text) {
  const auto parsed = cedar::parse(text);
  if (!parsed) return {};
  const std::vector<std::string_view> lines = split_lines(text);
  const std::vector<std::size_t> next_permit = next_policy_lines(lines, "permit");
  const std::vector<std::size_t> next_forbid = next_policy_lines(lines, "forbid");
  std::vector<DocumentSymbol> symbols;
  // The search for a policy starts after the line found for the previous one.
  std::size_t search_from = 0;
  for (std::size_t n = 0; n < parsed->policies.size(); ++n) {
    const cedar::CedarPolicy& policy = parsed->policies[n];
    const bool permit = policy.effect == cedar::CedarEffect::Permit;
    const std::string_view keyword = permit ? "permit" : "forbid";
    const std::size_t found = (permit ? next_permit : next_forbid)[search_from];
    std::size_t line = 0;
    std::size_t line_length = 0;
    if (found < lines.size()) {
      line = found;
      line_length = lines[line].size();
      search_from = line + 1;
    }
    DocumentSymbol s;
    s.name = policy_name(policy, n);
    s.detail = std::string(keyword) + " policy";
    s.kind = SymbolKind::Function;
    s.range = {{saturate(line), 0}, {saturate(line), saturate(line_length)}};
    s.selection_range = {{saturate(line), 0}, {saturate(line), saturate(s.name.size())}};
    clamp_selection_range(s);
    symbols.push_back(std::move(s));
  }
  return symbols;
}

}  // namespace lirn
