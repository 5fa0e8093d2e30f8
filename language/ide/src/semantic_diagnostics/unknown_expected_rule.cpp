// Check: an expectation of a test names a rule that does not exist.
#include "semantic_diagnostics/checks.hpp"

#include <unordered_set>

namespace lirn::semantic_detail {
namespace {

// Collects the name of every rule item; duplicate names collapse into one entry.
std::unordered_set<std::string> rule_names(const std::vector<grammar::TopLevelItem>& items) {
  std::unordered_set<std::string> names;
  for (const auto& item : items) {
    if (const auto* rule = std::get_if<grammar::TopLevelItem::Rule>(&item.node)) names.insert(grammar::rule_name(rule->def));
  }
  return names;
}

}  // namespace

void check_unknown_expected_rules(const std::vector<grammar::TopLevelItem>& items, const PositionIndex& positions,
                                  std::vector<Diagnostic>& out) {
  std::optional<std::unordered_set<std::string>> names;  // built on first need: most files expect no rule by name
  for (const auto& item : items) {
    const auto* test = std::get_if<grammar::TopLevelItem::Test>(&item.node);
    if (!test) continue;
    for (const auto& test_item : test->def.items) {
      const auto* expect = std::get_if<grammar::TestItem::ExpectBlock>(&test_item.node);
      if (!expect) continue;
      // The set is built at the first expect block and reused for every later test in the file.
      if (!names) names = rule_names(items);
      for (const auto& entry : expect->expect.entries) {
        // Names must match exactly, case included.
        if (names->count(entry.name.value) != 0) continue;
        const grammar::SourceSpan& at = entry.name.span;
        // The range covers the whole name token of the entry, taken from its byte span.
        out.push_back(make_diagnostic(byte_range(positions, at.start_byte, at.end_byte - at.start_byte),
                                      DiagnosticSeverity::Error,
                                      "Unknown rule '" + entry.name.value +
                                          "' in expect block - no rule with this name exists"));
      }
    }
  }
}

}  // namespace lirn::semantic_detail
