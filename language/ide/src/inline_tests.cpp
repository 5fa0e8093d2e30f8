/*
 * Runs a program's inline tests against the decision table that test_stage::decide_tests builds,
 * and turns it into a pass or fail result for each test and a coverage entry for each rule, with
 * warnings placed on rule headers through the grammar records. The analyse_inline_tests overloads
 * parse the text with tests and, when that fails, fall back to analyse_untested_rules, which marks
 * every rule uncovered. A TestStageCache is passed through: it is replaced by the fresh decision
 * state when deciding succeeds and returned unchanged otherwise. test_results_params and
 * test_stage_output turn the results into JSON and append the warnings after an existing
 * diagnostics list.
 */
#include "lirn/ide/inline_tests.hpp"

#include <unordered_map>
#include <utility>

#include "lirn/ide/test_stage_cache.hpp"
#include "test_decisions.hpp"

#include "lirn/semantics/compiler.hpp"
#include "lirn/ide/rule_places.hpp"
#include "lirn/syntax/parser.hpp"
#include "lirn/semantics/rule.hpp"

namespace lirn {
namespace {

// Any effect other than Allow maps to Deny.
Effect effect_of(EffectAst effect) { return effect == EffectAst::Allow ? Effect::Allow : Effect::Deny; }

std::string effect_text(Effect effect) { return std::string(debug_text(effect)); }

// The 0-based line of a place; line 0 for an item the records do not hold.
std::uint32_t line_of(const PlacedItem* place) { return place ? place->span.start_line - 1 : 0; }

// The first rule of each name, which is the one a test's expectation names.
std::unordered_map<std::string_view, std::size_t> rules_by_name(const Program& program) {
  // The keys are views of the program's rule names and stay valid only while the program lives.
  // emplace leaves an existing key alone, so a duplicate name keeps its first index.
  std::unordered_map<std::string_view, std::size_t> rules;
  rules.reserve(program.rules.size());
  for (std::size_t i = 0; i < program.rules.size(); ++i) rules.emplace(program.rules[i].name, i);
  return rules;
}

// decide() read off the table: deny overrides allow, and a request no rule
// applies to is denied.
Effect overall_decision(const test_stage::Decisions& decisions, std::uint32_t column) {
  // Reads bit column%64 of word column/64; for example, column 70 is bit 6 of word 1.
  const auto set = [column](const std::vector<std::uint64_t>& bits) { return ((bits[column / 64] >> (column % 64)) & 1U) != 0; };
  return set(decisions.deny_applies) || !set(decisions.allow_applies) ? Effect::Deny : Effect::Allow;
}

TestResult result_of_test(const Program& program, std::size_t index, const test_stage::Decisions& decisions,
                          const std::unordered_map<std::string_view, std::size_t>& rules,
                          const std::vector<PlacedItem>& tests) {
  const TestDef& test = program.tests[index];
  // A test starts out as passed and is failed only by a mismatch found below.
  TestResult result{test.name, line_of(place_of(tests, index, test.name)), true, ""};
  // An overall expectation is compared against the whole-program decision in the test's own column
  // of the table.
  if (const auto* whole = std::get_if<ExpectedOutcome::Overall>(&test.expected.node)) {
    const Effect expected = effect_of(whole->effect);
    const Effect decision = overall_decision(decisions, decisions.test_columns[index]);
    if (decision != expected) {
      result.passed = false;
      result.message = "expected " + effect_text(expected) + ", got " + effect_text(decision);
    }
    return result;
  }
  std::vector<std::string> messages;
  // Each rule named in a per-rule expectation is checked in turn; an unknown name adds a message
  // and does not stop the rest.
  for (const auto& [effect, rule_name] : std::get<ExpectedOutcome::PerRule>(test.expected.node).rules) {
    const auto found = rules.find(rule_name);
    if (found == rules.end()) {
      messages.push_back("rule '" + rule_name + "' not found");
      continue;
    }
    // A rule that does not apply counts as Deny.
    const Effect rule_effect = effect_of(program.rules[found->second].effect);
    const Effect outcome = decisions.applies(found->second, index) ? rule_effect : Effect::Deny;
    if (outcome != effect_of(effect)) {
      messages.push_back("rule '" + rule_name + "': expected " + effect_text(effect_of(effect)) + ", got " +
                         effect_text(outcome));
    }
  }
  // All mismatches are joined with "; " into one message, and the test passes only when there are
  // none.
  for (std::size_t i = 0; i < messages.size(); ++i) {
    if (i > 0) result.message += "; ";
    result.message += messages[i];
  }
  result.passed = messages.empty();
  return result;
}

RuleCoverage coverage_of_rule(const Program& program, std::size_t rule, const test_stage::Decisions& decisions,
                              std::uint32_t line) {
  // With no tests the status stays "none". Otherwise it is "full" only when some test makes the
  // rule hold and another makes it fail, and "partial" in every other case, including when neither
  // happens.
  RuleCoverage coverage{program.rules[rule].name, line, false, false, "none"};
  if (program.tests.empty()) return coverage;
  coverage.has_positive = decisions.holds_for_some(rule);
  coverage.has_negative = decisions.fails_for_some(rule);
  coverage.status = coverage.has_positive && coverage.has_negative ? "full" : "partial";
  return coverage;
}

// Where the rules and tests stand, from the grammar records of the text.
struct Places {
  // Positions of the rules and tests in the grammar records; both lists stay empty when the
  // records hold no program.
  std::vector<PlacedItem> rules;
  std::vector<PlacedItem> tests;

  explicit Places(const grammar::GrammarParse& parse) {
    if (!parse.program) return;
    rules = rule_places(*parse.program);
    tests = test_places(*parse.program);
  }

  // Compiled rule number `index`, called `name`.
  const PlacedItem* of_rule(std::size_t index, const std::string& name) const { return place_of(rules, index, name); }
};

// On the rule's name; at the start of the text for a rule the records do
// not hold.
Diagnostic coverage_warning(const PlacedItem* place, std::string message) {
  Diagnostic diagnostic;
  if (place) {
    // Places use 1-based lines and columns, while the diagnostic range is 0-based.
    diagnostic.range = {{place->span.start_line - 1, place->span.start_column - 1},
                        {place->span.end_line - 1, place->span.end_column - 1}};
  }
  diagnostic.severity = DiagnosticSeverity::Warning;
  diagnostic.source = "lirn";
  diagnostic.message = std::move(message);
  return diagnostic;
}

std::string coverage_message(const RuleCoverage& coverage) {
  // Gives, for example, "Rule 'r' has no test coverage" or "Rule 'r' is partially covered: ...",
  // choosing the verb to fit the summary.
  return "Rule '" + coverage.name + (coverage.status == "none" ? "' has " : "' is ") + coverage_summary(coverage);
}

// Results follow the program's order of tests, and coverage follows its order of rules, so
// coverage index i is compiled rule i.
InlineTestRun run_of(const Places& places, const Program& program, const test_stage::Decisions& decisions) {
  const auto rules = rules_by_name(program);
  InlineTestRun run;
  run.tests.reserve(program.tests.size());
  for (std::size_t i = 0; i < program.tests.size(); ++i) {
    run.tests.push_back(result_of_test(program, i, decisions, rules, places.tests));
  }
  run.coverage.reserve(program.rules.size());
  for (std::size_t i = 0; i < program.rules.size(); ++i) {
    run.coverage.push_back(coverage_of_rule(program, i, decisions, line_of(places.of_rule(i, program.rules[i].name))));
  }
  return run;
}

// Every rule of a program uncovered: what the warnings say when there is no
// test to run.
InlineTestRun uncovered(const Program& owner) {
  InlineTestRun run;
  run.coverage.reserve(owner.rules.size());
  for (const auto& rule : owner.rules) run.coverage.push_back(RuleCoverage{rule.name, 0, false, false, "none"});
  return run;
}

// One warning per rule the run does not cover both ways, on its header.
std::vector<Diagnostic> warnings_of(const Places& places, const InlineTestRun& run) {
  std::vector<Diagnostic> warnings;
  warnings.reserve(run.coverage.size());
  for (std::size_t i = 0; i < run.coverage.size(); ++i) {
    const auto& entry = run.coverage[i];
    // Both "partial" and "none" entries produce a warning.
    if (entry.status == "full") continue;
    warnings.push_back(coverage_warning(places.of_rule(i, entry.name), coverage_message(entry)));
  }
  return warnings;
}

}  // namespace

// Chooses by status first; for a partial entry has_positive tells which case is missing.
std::string coverage_summary(const RuleCoverage& coverage) {
  if (coverage.status == "full") return "covered both ways";
  if (coverage.status == "none") return "no test coverage";
  if (coverage.has_positive) return "partially covered: no test checks the negative case";
  return "partially covered: no test triggers this rule";
}

// A shorthand entity maps its name to its first field value, or to null when it has no fields. Any
// other entity gets both flat "name.field" keys and a nested object; for example, user with
// role=admin gives request["user.role"]="admin" and request["user"]={"role":"admin"}.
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

// Returns no run when the text does not parse with tests, has no tests, or the table cannot be
// built; it starts from an empty cache.
std::optional<InlineTestRun> run_inline_tests(std::string_view text) {
  auto program = Parser::parse_with_tests(text);
  if (!program || program->tests.empty()) return std::nullopt;
  const auto decisions = test_stage::decide_tests(*program, {});
  if (!decisions) return std::nullopt;
  return run_of(Places(grammar::parse_grammar(text)), *program, *decisions);
}

InlineTestAnalysis analyse_inline_tests(const grammar::GrammarParse& parse, const Program& program,
                                        const TestStageCache& previous, const KnownConditionKeys* known) {
  // When the table cannot be built, the previous cache is returned with no run and no warnings.
  auto decisions = test_stage::decide_tests(program, previous, test_stage::kMaxTableCells, known);
  if (!decisions) return {std::nullopt, std::nullopt, previous, {}};
  InlineTestAnalysis analysis{std::nullopt, std::nullopt, TestStageRunner::cache(decisions->state), {}};
  const Places places(parse);
  // With no tests, `run` stays empty while `uncovered` and the warnings are filled.
  if (program.tests.empty()) {
    auto none = uncovered(program);
    analysis.coverage_warnings = warnings_of(places, none);
    analysis.uncovered = std::move(none.coverage);
    return analysis;
  }
  analysis.run = run_of(places, program, *decisions);
  analysis.coverage_warnings = warnings_of(places, *analysis.run);
  return analysis;
}

InlineTestAnalysis analyse_inline_tests(std::string_view text, const TestStageCache& previous) {
  // Parses the grammar records from the text itself before analysing it.
  return analyse_inline_tests(grammar::parse_grammar(text), text, previous);
}

InlineTestAnalysis analyse_inline_tests(const grammar::GrammarParse& parse, std::string_view text,
                                        const TestStageCache& previous) {
  const auto program = Parser::parse_with_tests(text);
  if (program) return analyse_inline_tests(parse, *program, previous);
  // Rules that parse without their tests still produce coverage warnings.
  return analyse_untested_rules(parse, Parser::parse(text), previous);
}

// The previous decisions are kept: the tests will soon read again.
InlineTestAnalysis analyse_untested_rules(const grammar::GrammarParse& parse,
                                          const tl::expected<Program, ParseError>& rules_only,
                                          const TestStageCache& previous, const KnownConditionKeys* known) {
  // decide_tests runs here only as a check that the rules can be decided; its result is discarded
  // and the previous cache is kept.
  if (!rules_only || !test_stage::decide_tests(*rules_only, previous, test_stage::kMaxTableCells, known)) {
    return {std::nullopt, std::nullopt, previous, {}};
  }
  auto none = uncovered(*rules_only);
  auto warnings = warnings_of(Places(parse), none);
  return {std::nullopt, std::move(warnings), previous, std::move(none.coverage)};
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

// With no run, both arrays are empty, but the uri is still sent.
Json test_results_params(std::string_view uri, const std::optional<InlineTestRun>& run) {
  Json tests = Json::array();
  Json coverage = Json::array();
  if (run) {
    for (const auto& result : run->tests) tests.push_back(to_json(result));
    for (const auto& entry : run->coverage) coverage.push_back(to_json(entry));
  }
  return Json{{"uri", std::string(uri)}, {"tests", std::move(tests)}, {"coverage", std::move(coverage)}};
}

TestStageOutput test_stage_output(std::string_view uri, const InlineTestAnalysis& analysis,
                                  const std::vector<Diagnostic>& first_list) {
  // A republish list exists only when there are coverage warnings; it holds first_list followed by
  // the warnings.
  TestStageOutput output{test_results_params(uri, analysis.run), std::nullopt};
  if (const auto& warnings = analysis.coverage_warnings) {
    std::vector<Diagnostic> all;
    all.reserve(first_list.size() + warnings->size());
    all.insert(all.end(), first_list.begin(), first_list.end());
    all.insert(all.end(), warnings->begin(), warnings->end());
    output.republish = std::move(all);
  }
  return output;
}

TestStageOutput run_test_stage(std::string_view uri, std::string_view text, const std::vector<Diagnostic>& first_list) {
  // Starts from an empty cache on each call, so nothing is reused between calls.
  return test_stage_output(uri, analyse_inline_tests(text, TestStageCache{}), first_list);
}

}  // namespace lirn
