// Check: an expectation of a test names a rule that does not exist.
#include "semantic_diagnostics/checks.hpp"

#include <unordered_map>
#include <unordered_set>

namespace lirn::semantic_detail {
namespace {

// Byte offset of the first `test "NAME"` in the text for every NAME written
// without a quote inside, found in one pass.
std::unordered_map<std::string_view, std::size_t> test_headers(std::string_view text) {
  constexpr std::string_view kHeader = "test \"";
  std::unordered_map<std::string_view, std::size_t> first;
  for (std::size_t at = text.find(kHeader); at != std::string_view::npos; at = text.find(kHeader, at + 1)) {
    const std::size_t begin = at + kHeader.size();
    const std::size_t quote = text.find('"', begin);
    if (quote != std::string_view::npos) first.emplace(text.substr(begin, quote - begin), at);
  }
  return first;
}

std::size_t find_test_header(std::string_view text, const std::unordered_map<std::string_view, std::size_t>& first,
                             const std::string& name) {
  if (name.find('"') != std::string::npos) return text.find("test \"" + name + "\"");
  const auto it = first.find(name);
  return it == first.end() ? std::string_view::npos : it->second;
}

}  // namespace

void check_unknown_expected_rules(std::string_view text, const PositionIndex& positions, const Program& program,
                                  std::vector<Diagnostic>& out) {
  std::unordered_set<std::string_view> rule_names;
  for (const auto& rule : program.rules) rule_names.insert(rule.name);
  std::optional<std::unordered_map<std::string_view, std::size_t>> headers;  // built on first need
  for (const auto& test : program.tests) {
    const auto* per_rule = std::get_if<ExpectedOutcome::PerRule>(&test.expected.node);
    if (!per_rule) continue;
    // Located by searching the text; a failed search reports nothing. The
    // test's "expect" is looked up once, for its first unknown rule.
    std::optional<std::size_t> expect;
    for (const auto& entry : per_rule->rules) {
      const std::string& rule_name = entry.second;
      if (rule_names.count(rule_name) != 0) continue;
      if (!expect) {
        if (!headers) headers = test_headers(text);
        const std::size_t header = find_test_header(text, *headers, test.name);
        if (header == std::string_view::npos) break;
        expect = text.find("expect", header);
      }
      if (*expect == std::string_view::npos) break;
      const std::size_t name = text.find(rule_name, *expect);
      if (name == std::string_view::npos) continue;
      out.push_back(make_diagnostic(byte_range(positions, name, rule_name.size()), DiagnosticSeverity::Error,
                                    "Unknown rule '" + rule_name +
                                        "' in expect block - no rule with this name exists"));
    }
  }
}

}  // namespace lirn::semantic_detail
