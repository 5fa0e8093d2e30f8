// Outline of Cedar policy files: one entry per policy, covering the policy
// from its first annotation to its `;` and selecting its `@id` value or, for
// a policy without one, its effect keyword. Places come from the parser's
// spans, so a policy that spans several lines or shares a line with another
// one, or a `permit(` inside a comment, cannot misplace an entry.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "lirn/cedar/parser.hpp"
#include "lirn/ide/cedar_symbols.hpp"
#include "lirn/ide/selection_range.hpp"
#include "lirn/text/line_index.hpp"

namespace lirn {
namespace {

// The first `id` annotation names the policy when it has a value.
const cedar::CedarAnnotation* id_annotation(const cedar::CedarPolicy& policy) {
  for (const cedar::CedarAnnotation& annotation : policy.annotations) {
    if (annotation.key != "id") continue;
    return annotation.value ? &annotation : nullptr;
  }
  return nullptr;
}

// The value's characters without its quotes.
cedar::CedarSpan inside_quotes(cedar::CedarSpan token) {
  if (token.end - token.begin < 2) return token;
  return {token.begin + 1, token.end - 1};
}

Range range_of(const LineIndex& lines, cedar::CedarSpan span) {
  return {lines.position(span.begin, PositionEncoding::Utf8), lines.position(span.end, PositionEncoding::Utf8)};
}

}  // namespace

std::vector<DocumentSymbol> cedar_document_symbols(std::string_view text) {
  const auto parsed = cedar::parse(text);
  if (!parsed) return {};
  // Library positions: lines end at "\n", columns count bytes.
  const LineIndex lines(text, LineBreaks::Newline);
  std::vector<DocumentSymbol> symbols;
  symbols.reserve(parsed->policies.size());
  for (std::size_t n = 0; n < parsed->policies.size(); ++n) {
    const cedar::CedarPolicy& policy = parsed->policies[n];
    const bool permit = policy.effect == cedar::CedarEffect::Permit;
    const cedar::CedarAnnotation* id = id_annotation(policy);
    DocumentSymbol s;
    s.name = id ? *id->value : "policy_" + std::to_string(n);
    s.detail = permit ? "permit policy" : "forbid policy";
    s.kind = SymbolKind::Function;
    s.range = range_of(lines, policy.span);
    s.selection_range = range_of(lines, id ? inside_quotes(id->value_span) : policy.effect_span);
    clamp_selection_range(s);
    symbols.push_back(std::move(s));
  }
  return symbols;
}

}  // namespace lirn
