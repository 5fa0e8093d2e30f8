#include "lirn/ide/inline_tests.hpp"

#include <unordered_map>
#include <utility>

#include "lirn/semantics/compiler.hpp"
#include "lirn/ide/rule_headers.hpp"
#include "lirn/ide/rule_places.hpp"
#include "lirn/syntax/parser.hpp"
#include "lirn/semantics/rule.hpp"
#include "lirn/text/lines.hpp"

namespace lirn {
namespace {

Effect effect_of(EffectAst effect) { return effect == EffectAst::Allow ? Effect::Allow : Effect::Deny; }

std::string effect_text(Effect effect) { return std::string(debug_text(effect)); }

bool contains(std::string_view haystack, std::string_view needle) {
  return haystack.find(needle) != std::string_view::npos;
}

// The lines that mention "test", in order: only they can hold a test's
// header, so each test searches these instead of the whole file.
struct TestLines {
  std::vector<std::pair<std::uint32_t, std::string_view>> lines;

  explicit TestLines(const std::vector<std::string_view>& all) {
    for (std::size_t i = 0; i < all.size(); ++i) {
      if (contains(all[i], "test")) lines.emplace_back(static_cast<std::uint32_t>(i), all[i]);
    }
  }

  // First line containing "test" and the name in double quotes; 0 if none.
  std::uint32_t line_of(const std::string& name) const {
    const std::string quoted = "\"" + name + "\"";
    for (const auto& [index, line] : lines) {
      if (contains(line, quoted)) return index;
    }
    return 0;
  }
};

// The first rule of each name, which is the one a test's expectation names.
using RulesByName = std::unordered_map<std::string_view, const Rule*>;

RulesByName rules_by_name(const Policy& policy) {
  RulesByName rules;
  rules.reserve(policy.rules.size());
  for (const auto& rule : policy.rules) rules.emplace(rule.name, &rule);
  return rules;
}

// Where a rule's header is: the first line holding "allow NAME" or
// "deny NAME" where NAME ends there, so the header of `reader` is never
// taken for `read`. Without a header, line 0 and the name's first occurrence
// on it (column 0 if none).
struct RulePlace {
  std::uint32_t line = 0;
  std::uint32_t column = 0;
};

RulePlace rule_place(const RuleHeaderIndex& headers, const std::vector<std::string_view>& lines,
                     const std::string& name) {
  if (const auto place = headers.first_on_a_line(name)) {
    return {static_cast<std::uint32_t>(place->line), static_cast<std::uint32_t>(place->column)};
  }
  if (lines.empty()) return {};
  const auto found = lines.front().find(name);
  return {0, found == std::string_view::npos ? 0 : static_cast<std::uint32_t>(found)};
}

TestResult result_of_test(const TestDef& test, const Json& request, ShapeCache& shapes,
                          const Policy& policy, const RulesByName& rules, const TestLines& lines) {
  TestResult result{test.name, lines.line_of(test.name), true, ""};
  if (const auto* overall = std::get_if<ExpectedOutcome::Overall>(&test.expected.node)) {
    const Effect expected = effect_of(overall->effect);
    const Effect decision = decide(policy, request, shapes);
    if (decision != expected) {
      result.passed = false;
      result.message = "expected " + effect_text(expected) + ", got " + effect_text(decision);
    }
    return result;
  }
  std::vector<std::string> messages;
  for (const auto& [effect, rule_name] : std::get<ExpectedOutcome::PerRule>(test.expected.node).rules) {
    const auto found = rules.find(rule_name);
    if (found == rules.end()) {
      messages.push_back("rule '" + rule_name + "' not found");
      continue;
    }
    const Rule* rule = found->second;
    // A rule that does not apply counts as Deny.
    const Effect outcome = applies(*rule, request, shapes) ? rule->effect : Effect::Deny;
    if (outcome != effect_of(effect)) {
      messages.push_back("rule '" + rule_name + "': expected " + effect_text(effect_of(effect)) + ", got " +
                         effect_text(outcome));
    }
  }
  for (std::size_t i = 0; i < messages.size(); ++i) {
    if (i > 0) result.message += "; ";
    result.message += messages[i];
  }
  result.passed = messages.empty();
  return result;
}

// `shapes` holds one cache per request, shared by all rules.
RuleCoverage coverage_of_rule(const Rule& rule, const std::vector<Json>& requests,
                              std::vector<ShapeCache>& shapes, std::uint32_t line) {
  RuleCoverage coverage{rule.name, line, false, false, "none"};
  if (requests.empty()) return coverage;
  if (!rule.condition) {
    coverage.has_positive = true;
    coverage.status = "partial";
    return coverage;
  }
  for (std::size_t i = 0; i < requests.size(); ++i) {
    if (evaluate(*rule.condition, requests[i], shapes[i])) {
      coverage.has_positive = true;
    } else {
      coverage.has_negative = true;
    }
    if (coverage.has_positive && coverage.has_negative) break;  // the answer cannot change
  }
  coverage.status = coverage.has_positive && coverage.has_negative ? "full" : "partial";
  return coverage;
}

// On the rule's name; at the start of the text for a rule the records do
// not hold.
Diagnostic coverage_warning(const PlacedRule* place, std::string message) {
  Diagnostic diagnostic;
  if (place) {
    diagnostic.range = {{place->span.start_line - 1, place->span.start_column - 1},
                        {place->span.end_line - 1, place->span.end_column - 1}};
  }
  diagnostic.severity = DiagnosticSeverity::Warning;
  diagnostic.source = "lirn";
  diagnostic.message = std::move(message);
  return diagnostic;
}

std::string coverage_message(const RuleCoverage& coverage) {
  if (coverage.status == "none") return "Rule '" + coverage.name + "' has no test coverage";
  if (coverage.has_positive) return "Rule '" + coverage.name + "' is partially covered: no test checks the negative case";
  return "Rule '" + coverage.name + "' is partially covered: no test triggers this rule";
}

}  // namespace

Json build_test_request(const TestDef& test) {
  Json request = Json::object();
  for (const auto& entity : test.entities) {
    if (entity.shorthand) {
      request[entity.name] = entity.fields.empty() ? Json() : entity.fields.front().second;
      continue;
    }
    Json fields = Json::object();
    for (const auto& [field, value] : entity.fields) {
      request[entity.name + "." + field] = value;
      fields[field] = value;
    }
    request[entity.name] = std::move(fields);
  }
  return request;
}

std::optional<InlineTestRun> run_inline_tests(std::string_view text) {
  auto program = Parser::parse_with_tests(text);
  if (!program || program->tests.empty()) return std::nullopt;
  auto policy = compile_program(*program);
  if (!policy) return std::nullopt;

  const auto lines = split_lines(text);
  const TestLines test_lines(lines);
  const RulesByName rules = rules_by_name(*policy);
  std::vector<Json> requests;
  requests.reserve(program->tests.size());
  for (const auto& test : program->tests) requests.push_back(build_test_request(test));

  std::vector<ShapeCache> shapes(requests.size());
  InlineTestRun run;
  run.tests.reserve(program->tests.size());
  for (std::size_t i = 0; i < program->tests.size(); ++i) {
    run.tests.push_back(
        result_of_test(program->tests[i], requests[i], shapes[i], *policy, rules, test_lines));
  }
  const RuleHeaderIndex headers(text);
  run.coverage.reserve(policy->rules.size());
  for (const auto& rule : policy->rules) {
    run.coverage.push_back(
        coverage_of_rule(rule, requests, shapes, rule_place(headers, lines, rule.name).line));
  }
  return run;
}

Json to_json(const TestResult& result) {
  return Json{{"name", result.name}, {"line", result.line}, {"passed", result.passed}, {"message", result.message}};
}

Json to_json(const RuleCoverage& coverage) {
  return Json{{"name", coverage.name},
              {"line", coverage.line},
              {"has_positive", coverage.has_positive},
              {"has_negative", coverage.has_negative},
              {"status", coverage.status}};
}

Json test_results_params(std::string_view uri, const std::optional<InlineTestRun>& run) {
  Json tests = Json::array();
  Json coverage = Json::array();
  if (run) {
    for (const auto& result : run->tests) tests.push_back(to_json(result));
    for (const auto& entry : run->coverage) coverage.push_back(to_json(entry));
  }
  return Json{{"uri", std::string(uri)}, {"tests", std::move(tests)}, {"coverage", std::move(coverage)}};
}

std::optional<std::vector<Diagnostic>> coverage_warnings(const grammar::GrammarParse& parse, std::string_view text,
                                                         const std::optional<InlineTestRun>& run) {
  const std::vector<PlacedRule> places = parse.program ? rule_places(*parse.program) : std::vector<PlacedRule>{};
  std::vector<Diagnostic> warnings;
  if (run) {
    for (std::size_t i = 0; i < run->coverage.size(); ++i) {
      const auto& entry = run->coverage[i];
      if (entry.status == "full") continue;
      warnings.push_back(coverage_warning(place_of(places, i, entry.name), coverage_message(entry)));
    }
    return warnings;
  }
  auto policy = compile(text);
  if (!policy) return std::nullopt;
  for (std::size_t i = 0; i < policy->rules.size(); ++i) {
    const std::string& name = policy->rules[i].name;
    warnings.push_back(coverage_warning(place_of(places, i, name), "Rule '" + name + "' has no test coverage"));
  }
  return warnings;
}

std::optional<std::vector<Diagnostic>> coverage_warnings(std::string_view text, const std::optional<InlineTestRun>& run) {
  return coverage_warnings(grammar::parse_grammar(text), text, run);
}

TestStageOutput run_test_stage(std::string_view uri, std::string_view text, const std::vector<Diagnostic>& first_list) {
  const auto run = run_inline_tests(text);
  TestStageOutput output{test_results_params(uri, run), std::nullopt};
  if (auto warnings = coverage_warnings(text, run)) {
    std::vector<Diagnostic> all = first_list;
    all.insert(all.end(), warnings->begin(), warnings->end());
    output.republish = std::move(all);
  }
  return output;
}

}  // namespace lirn
