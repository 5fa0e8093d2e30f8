// The inline test stage on a policy file of 1 000 rules and 200 tests:
// parse, compile, decide every test and compute every rule's coverage. Then
// the stage after a one-character edit in a rule or in a test on the files
// of the editor latency measurement, run in full and from the previous
// revision's cache.
#include <cstddef>
#include <string>

#include <benchmark/benchmark.h>

#include "lirn/ide/inline_tests.hpp"
#include "lirn/ide/test_stage_cache.hpp"
#include "lirn/syntax/parser.hpp"

namespace {

// Rules mix equality, ordering, membership, globs, quantifiers and `is`
// checks; tests vary the request so that coverage has both outcomes.
std::string policy_with_tests(std::size_t rules, std::size_t tests) {
  std::string out = "mod app {\n  actor User { id String, age Long }\n  resource Doc { owner String, tags Set<String> }\n}\n\n";
  // Rule i takes one of six forms chosen by i % 6. For example, rule 9 is form 3: `deny r9 if
  // resource.path like "/secret/9*"`.
  for (std::size_t i = 0; i < rules; ++i) {
    const std::string n = std::to_string(i);
    switch (i % 6) {
      // The modulus varies the constant between rules of the same form: rule 0 compares with
      // "role0", rule 6 with "role6".
      case 0: out += "allow r" + n + " if principal.role == \"role" + std::to_string(i % 17) + "\";\n"; break;
      case 1: out += "allow r" + n + " if principal.age >= " + std::to_string(i % 90) + " and action == \"read\";\n"; break;
      case 2: out += "allow r" + n + " if \"t" + std::to_string(i % 13) + "\" in resource.tags or resource.owner == principal.id;\n"; break;
      case 3: out += "deny r" + n + " if resource.path like \"/secret/" + std::to_string(i % 11) + "*\";\n"; break;
      case 4: out += "allow r" + n + " if forall t in resource.tags: t != \"blocked" + std::to_string(i % 7) + "\";\n"; break;
      default: out += "allow r" + n + " if resource is Doc and not principal.banned == true;\n"; break;
    }
  }
  out += "\n";
  // Each test field cycles with its own period. For example, test 9 gets id u9, role role9, age 9,
  // banned true and action write, and expects deny because 9 % 3 == 0.
  for (std::size_t t = 0; t < tests; ++t) {
    const std::string n = std::to_string(t);
    out += "test \"case " + n + "\" {\n";
    out += "    principal { id: \"u" + std::to_string(t % 23) + "\", role: \"role" + std::to_string(t % 19) +
           "\", age: " + std::to_string(t % 100) + ", banned: " + (t % 9 == 0 ? "true" : "false") + " }\n";
    out += std::string("    action \"") + (t % 2 == 0 ? "read" : "write") + "\"\n";
    out += "    resource { owner: \"u" + std::to_string(t % 29) + "\", path: \"/secret/" + std::to_string(t % 15) +
           "/x\", tags: [\"t" + std::to_string(t % 13) + "\", \"blocked" + std::to_string(t % 10) + "\"] }\n";
    out += std::string("    expect ") + (t % 3 == 0 ? "deny" : "allow") + "\n}\n";
  }
  return out;
}

void BM_RunInlineTests(benchmark::State& state) {
  // The file is built once outside the timed loop, so only run_inline_tests is measured.
  const std::string source = policy_with_tests(static_cast<std::size_t>(state.range(0)), static_cast<std::size_t>(state.range(1)));
  for (auto _ : state) {
    auto run = lirn::run_inline_tests(source);
    // A result that converts to false stops the benchmark with an error instead of timing a failed
    // compile.
    if (!run) {
      state.SkipWithError("the generated file did not compile");
      return;
    }
    benchmark::DoNotOptimize(run->coverage.size());
  }
}

void BM_TestStage(benchmark::State& state) {
  const std::string source = policy_with_tests(static_cast<std::size_t>(state.range(0)), static_cast<std::size_t>(state.range(1)));
  for (auto _ : state) {
    // The same text goes through run_test_stage with a URI and an empty third argument. Only
    // stage.republish is kept, so the call is not optimized away.
    auto stage = lirn::run_test_stage("file:///bench.lirn", source, {});
    benchmark::DoNotOptimize(stage.republish);
  }
}

// The file of the editor latency measurement (the shared gen_lirn.py):
// 2 000 rules and 200 tests make 295 KB, 6 000 and 200 make 781 KB.
std::string latency_rule(std::size_t i) {
  const std::string n = std::to_string(i);
  // mod gives i modulo m as text, so each form's constants cycle. For example, rule 13 (form 1)
  // gets dept d2 and an hour bound of 13.
  const auto mod = [i](std::size_t m) { return std::to_string(i % m); };
  switch (i % 6) {
    case 0:
      return "allow read_" + n + " if\n    principal is User and\n    principal.role == \"role" + mod(7) +
             "\" and\n    resource is Doc and\n    resource.owner == principal.id;\n";
    case 1:
      return "allow write_" + n + " if\n    principal is User and\n    principal.dept == \"d" + mod(11) +
             "\" and\n    context.hour >= " + mod(24) + " and\n    context.hour < 20;\n";
    case 2:
      // This bound, 100 + i, differs for every rule. Its first digit is what an edit in a rule
      // changes.
      return "deny minors_" + n + " if\n    principal is User and\n    principal.age < 18 and\n    context.n > " +
             std::to_string(100 + i) + ";\n";
    case 3:
      return "allow tagged_" + n + " if\n    resource is Doc and\n    resource has tags and\n" +
             "    forall t in resource.tags: t == \"public" + mod(5) + "\";\n";
    case 4:
      return "allow public_" + n + " if\n    resource is Doc and\n    resource.public == true and\n" +
             "    not resource.level > " + mod(9) + ";\n";
    default:
      return "allow any_" + n + " if\n    principal is User and\n    (principal.role == \"admin\" or principal.dept == \"d" +
             mod(13) + "\") and\n    exists u in context.users: u == principal.id;\n";
  }
}

std::string latency_test(std::size_t j) {
  const auto s = [](std::size_t v) { return std::to_string(v); };
  // For example, test 100 gets age 10 + 100 % 60 = 50, the value an edit in a test changes. Tests
  // with j % 3 == 0 expect deny and all others expect allow.
  return "test \"case " + s(j) + "\" {\n    principal {\n        id: \"u" + s(j) + "\",\n        role: \"role" +
         s(j % 7) + "\",\n        age: " + s(10 + j % 60) + ",\n        dept: \"d" + s(j % 11) +
         "\",\n    }\n    resource {\n        owner: \"u" + s(j % 3) + "\",\n        public: " +
         (j % 2 != 0 ? "true" : "false") + ",\n        level: " + s(j % 10) + ",\n    }\n    context {\n        hour: " +
         s(j % 24) + ",\n        n: " + s(j) + ",\n    }\n    expect " + (j % 3 != 0 ? "allow" : "deny") + "\n}\n";
}

std::string latency_file(std::size_t rules, std::size_t tests) {
  std::string out = "// generated policy for latency measurement\n\n";
  out += "mod app {\n    actor User {\n        role String,\n        age Long,\n        dept String,\n    };\n"
         "    resource Doc {\n        owner String,\n        public Boolean,\n        tags? Set<String>,\n"
         "        level Long,\n    };\n};\n";
  // A blank line comes before each rule and each test, and all of them follow the schema module.
  for (std::size_t i = 0; i < rules; ++i) out += "\n" + latency_rule(i);
  for (std::size_t j = 0; j < tests; ++j) out += "\n" + latency_test(j);
  return out;
}

// One digit changed after `anchor`'s first `after`: a rule's bound or a
// test's value in the middle of the file.
std::string one_character_edit(std::string text, const std::string& anchor, const std::string& after) {
  // The second find starts at the anchor, so it finds the first `after` that follows it. The
  // character just past `after` is the one changed.
  const std::size_t at = text.find(after, text.find(anchor)) + after.size();
  // A 9 becomes 8 and any other digit becomes 9, so the character always changes and stays a
  // digit.
  text[at] = text[at] == '9' ? '8' : '9';
  return text;
}

enum class Edit { InRule, InTest };

std::string edited_file(std::size_t rules, std::size_t tests, Edit edit) {
  const std::string text = latency_file(rules, tests);
  // rules / 2 / 6 * 6 + 2 picks a form-2 rule near the middle. With 2000 rules this is 1000 / 6 *
  // 6 + 2 = 998, whose bound 1098 becomes 9098; with 6000 it is 3002, whose bound 3102 becomes
  // 9102. The trailing space stops the anchor from matching a longer number with the same leading
  // digits.
  if (edit == Edit::InRule) return one_character_edit(text, "deny minors_" + std::to_string(rules / 2 / 6 * 6 + 2) + " ", "context.n > ");
  // With 200 tests this is test 100, whose age 50 becomes 90. The closing quote ends the number,
  // as the space does for rules.
  return one_character_edit(text, "test \"case " + std::to_string(tests / 2) + "\"", "age: ");
}

// args: rules, tests, edit (0: in a rule, 1: in a test).
void BM_TestStageAfterEditFull(benchmark::State& state) {
  // range(2) selects the edit: 0 means in a rule, and any other value means in a test.
  const auto edit = state.range(2) == 0 ? Edit::InRule : Edit::InTest;
  const std::string edited = edited_file(static_cast<std::size_t>(state.range(0)), static_cast<std::size_t>(state.range(1)), edit);
  for (auto _ : state) {
    // An empty cache leaves nothing to reuse, so this times a full analysis of the edited text.
    auto analysis = lirn::analyse_inline_tests(edited, lirn::TestStageCache{});
    benchmark::DoNotOptimize(analysis.run);
  }
  // The label gives the size in whole KiB, rounded down by integer division, and where the edit
  // falls.
  state.SetLabel(std::to_string(edited.size() / 1024) + " KiB, edit in a " + (edit == Edit::InRule ? "rule" : "test"));
}

void BM_TestStageAfterEditIncremental(benchmark::State& state) {
  const auto rules = static_cast<std::size_t>(state.range(0));
  const auto tests = static_cast<std::size_t>(state.range(1));
  const auto edit = state.range(2) == 0 ? Edit::InRule : Edit::InTest;
  // The unedited file is analysed once, outside the timed loop, to produce the previous revision's
  // cache.
  const auto before = lirn::analyse_inline_tests(latency_file(rules, tests), lirn::TestStageCache{});
  const std::string edited = edited_file(rules, tests, edit);
  for (auto _ : state) {
    // Every iteration hands over the same before.cache, so each one times a single edit against
    // the unedited revision, not a chain of edits.
    auto analysis = lirn::analyse_inline_tests(edited, before.cache);
    benchmark::DoNotOptimize(analysis.run);
  }
  state.SetLabel(std::to_string(edited.size() / 1024) + " KiB, edit in a " + (edit == Edit::InRule ? "rule" : "test"));
}

// As above with the edited text already parsed, as the editor's analysis
// of the revision hands it over.
void BM_TestStageAfterEditIncrementalParsed(benchmark::State& state) {
  const auto rules = static_cast<std::size_t>(state.range(0));
  const auto tests = static_cast<std::size_t>(state.range(1));
  const auto edit = state.range(2) == 0 ? Edit::InRule : Edit::InTest;
  const auto before = lirn::analyse_inline_tests(latency_file(rules, tests), lirn::TestStageCache{});
  const std::string edited = edited_file(rules, tests, edit);
  // Both parses happen before the loop, so the timed calls measure only the test stage working
  // from parsed input.
  const auto program = lirn::Parser::parse_with_tests(edited);
  const auto parse = lirn::grammar::parse_grammar(edited);
  if (!program) {
    state.SkipWithError("the edited file did not parse");
    return;
  }
  for (auto _ : state) {
    auto analysis = lirn::analyse_inline_tests(parse, *program, before.cache);
    benchmark::DoNotOptimize(analysis.run);
  }
  state.SetLabel(std::to_string(edited.size() / 1024) + " KiB, edit in a " + (edit == Edit::InRule ? "rule" : "test"));
}

}  // namespace

// ArgsProduct makes four runs of each benchmark: 2 000 or 6 000 rules, 200 tests, and an edit in
// either a rule or a test.
BENCHMARK(BM_TestStageAfterEditIncrementalParsed)->ArgsProduct({{2000, 6000}, {200}, {0, 1}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TestStageAfterEditFull)->ArgsProduct({{2000, 6000}, {200}, {0, 1}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TestStageAfterEditIncremental)->ArgsProduct({{2000, 6000}, {200}, {0, 1}})->Unit(benchmark::kMillisecond);
// One run each, on the 1 000-rule, 200-test file from policy_with_tests.
BENCHMARK(BM_RunInlineTests)->Args({1000, 200})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TestStage)->Args({1000, 200})->Unit(benchmark::kMillisecond);
