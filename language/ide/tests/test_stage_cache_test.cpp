#include "lirn/ide/test_stage_cache.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "lirn/semantics/compiler.hpp"
#include "lirn/syntax/parser.hpp"
#include "lirn/testing/lirn_generator.hpp"
#include "../src/test_decisions.hpp"

namespace lirn {
namespace {

void expect_same(const InlineTestAnalysis& incremental, const InlineTestAnalysis& full) {
  ASSERT_EQ(incremental.run.has_value(), full.run.has_value());
  if (full.run) {
    EXPECT_EQ(incremental.run->tests, full.run->tests);
    EXPECT_EQ(incremental.run->coverage, full.run->coverage);
  }
  ASSERT_EQ(incremental.coverage_warnings.has_value(), full.coverage_warnings.has_value());
  if (full.coverage_warnings) {
    ASSERT_EQ(incremental.coverage_warnings->size(), full.coverage_warnings->size());
    for (std::size_t i = 0; i < full.coverage_warnings->size(); ++i) {
      EXPECT_EQ((*incremental.coverage_warnings)[i].message, (*full.coverage_warnings)[i].message);
      EXPECT_EQ((*incremental.coverage_warnings)[i].range, (*full.coverage_warnings)[i].range);
    }
  }
}

// The decisions a full run must show, straight from the compiled policy:
// each overall expectation against deny-overrides, each rule's coverage
// against its condition on every request.
void expect_decided_as_the_policy_decides(std::string_view text, const InlineTestAnalysis& full) {
  const auto program = Parser::parse_with_tests(text);
  if (!full.run) return;
  ASSERT_TRUE(program.has_value());
  const auto policy = compile_program(*program);
  ASSERT_TRUE(policy.has_value());
  std::vector<Json> requests;
  for (const auto& test : program->tests) requests.push_back(build_test_request(test));
  for (std::size_t t = 0; t < program->tests.size(); ++t) {
    const auto* overall = std::get_if<ExpectedOutcome::Overall>(&program->tests[t].expected.node);
    if (overall == nullptr) continue;
    const Effect expected = overall->effect == EffectAst::Allow ? Effect::Allow : Effect::Deny;
    EXPECT_EQ(full.run->tests[t].passed, decide(*policy, requests[t]) == expected) << program->tests[t].name;
  }
  for (std::size_t r = 0; r < policy->rules.size(); ++r) {
    bool positive = false;
    bool negative = false;
    for (const auto& request : requests) (applies(policy->rules[r], request) ? positive : negative) = true;
    EXPECT_EQ(full.run->coverage[r].has_positive, positive) << policy->rules[r].name;
    EXPECT_EQ(full.run->coverage[r].has_negative, negative) << policy->rules[r].name;
  }
}

// Edits an author makes: a digit typed over (numbers, names, literals), an
// effect flipped, a declaration's field type changed, a line removed or
// doubled (whole rules and tests come and go), a stray character typed (the
// file stops reading until the next edit takes it back).
class Editor {
 public:
  explicit Editor(std::uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ULL + 7) {}

  std::string edit(const std::string& text) {
    switch (pick(7)) {
      case 0: return replace_digit(text);
      case 1: return swap_word(text, "allow ", "deny ");
      case 2: return swap_word(text, "deny ", "allow ");
      case 3: return swap_word(text, "age Long", "age String");
      case 4: return remove_line(text, false);
      case 5: return remove_line(text, true);
      default: {
        std::string out = text;
        out.insert(pick(out.size() + 1), 1, "x;{\"1"[pick(5)]);
        return out;
      }
    }
  }

  std::size_t pick(std::size_t n) {
    state_ ^= state_ >> 12;
    state_ ^= state_ << 25;
    state_ ^= state_ >> 27;
    return static_cast<std::size_t>((state_ * 0x2545F4914F6CDD1DULL) % n);
  }

 private:
  std::string replace_digit(const std::string& text) {
    std::string out = text;
    for (std::size_t tries = 0; tries < 64; ++tries) {
      const std::size_t at = pick(out.size());
      if (out[at] >= '0' && out[at] <= '9') {
        out[at] = static_cast<char>('0' + pick(10));
        break;
      }
    }
    return out;
  }

  std::string swap_word(const std::string& text, const std::string& from, const std::string& to) {
    std::size_t at = text.find(from, pick(text.size()));
    if (at == std::string::npos) at = text.find(from);
    if (at == std::string::npos) return text;
    return text.substr(0, at) + to + text.substr(at + from.size());
  }

  std::string remove_line(const std::string& text, bool doubled) {
    const std::size_t start = text.rfind('\n', pick(text.size()));
    const std::size_t begin = start == std::string::npos ? 0 : start + 1;
    const std::size_t end = text.find('\n', begin);
    if (end == std::string::npos) return text;
    const std::string line = text.substr(begin, end + 1 - begin);
    return text.substr(0, begin) + (doubled ? line + line : "") + text.substr(end + 1);
  }

  std::uint64_t state_;
};

TEST(TestStageCache, RandomEditsGiveTheResultsOfAFullRun) {
  for (const std::uint64_t seed : {1, 2, 3, 4}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    Editor editor(seed);
    std::string text = bench::generate_lirn(6000, seed);
    TestStageCache cache;
    std::size_t runs = 0;
    for (int step = 0; step < 80; ++step) {
      SCOPED_TRACE("step " + std::to_string(step));
      const std::string edited = editor.edit(text);
      auto incremental = analyse_inline_tests(edited, cache);
      const auto full = analyse_inline_tests(edited, TestStageCache{});
      expect_same(incremental, full);
      expect_decided_as_the_policy_decides(edited, full);
      if (HasFailure()) return;
      runs += full.run ? 1 : 0;
      cache = std::move(incremental.cache);
      // Like an author who fixes a typo: an edit after which the tests do
      // not run is analysed, then taken back.
      if (full.run) text = edited;
    }
    EXPECT_GT(runs, 40u);  // the walk stayed mostly among files that run
  }
}

TEST(TestStageCache, ReusesWhatDidNotChange) {
  const std::string text = bench::generate_lirn(4000, 9);
  const auto first = analyse_inline_tests(text, TestStageCache{});
  ASSERT_TRUE(first.run.has_value());
  const std::size_t rules = first.cache.rule_count();
  const std::size_t tests = first.cache.test_count();
  // An edit inside a test's request: one new request, every condition kept.
  std::string edited = text;
  const std::size_t user = edited.find("id: \"user1\"");
  ASSERT_NE(user, std::string::npos);
  edited.replace(user, 11, "id: \"user7\"");
  const auto second = analyse_inline_tests(edited, first.cache);
  expect_same(second, analyse_inline_tests(edited, TestStageCache{}));
  EXPECT_EQ(second.cache.rule_count(), rules);
  EXPECT_EQ(second.cache.test_count(), tests);
  // A text that does not read keeps the cache as it was.
  const auto broken = analyse_inline_tests(edited + "\ntest \"t\" { expect }", second.cache);
  EXPECT_FALSE(broken.run.has_value());
  EXPECT_EQ(broken.cache.rule_count(), rules);
  EXPECT_EQ(broken.cache.test_count(), tests);
}

// Keys cover the declarations a rule reads: changing an assertion or a type
// changes the rules that use them even though their own text is the same.
TEST(TestStageCache, DeclarationChangesReachTheRulesThatReadThem) {
  struct Case {
    const char* before;
    const char* after;
  };
  const std::string tests =
      "test \"adult\" { principal { age: 30, name: \"a\" } expect allow }\n"
      "test \"child\" { principal { age: 10 } expect deny }\n";
  const Case cases[] = {
      {"assert Adult if principal.age >= 18;\nallow r if Adult;\n",
       "assert Adult if principal.age >= 40;\nallow r if Adult;\n"},
      {"assert A if B;\nassert B if principal.age >= 18;\nallow r if A;\n",
       "assert A if B;\nassert B if principal.age >= 5;\nallow r if A;\n"},
      {"allow r if Adult;\n", "assert Adult if principal.age >= 18;\nallow r if Adult;\n"},
      {"mod m { actor P { age Long } }\nallow r if principal is P;\n",
       "mod m { actor P { age Long, name String } }\nallow r if principal is P;\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.after);
    const auto before = analyse_inline_tests(c.before + tests, TestStageCache{});
    const auto after = analyse_inline_tests(c.after + tests, before.cache);
    expect_same(after, analyse_inline_tests(c.after + tests, TestStageCache{}));
  }
}

// A file too large to keep its table decides the same, evaluating again
// what the table would have held; a cache without a table serves the next
// revision like none.
TEST(TestStageCache, WithoutATableTheDecisionsAreTheSame) {
  const std::string text = bench::generate_lirn(6000, 5);
  const auto program = Parser::parse_with_tests(text);
  ASSERT_TRUE(program.has_value());
  const auto kept = test_stage::decide_tests(*program, TestStageCache{});
  const auto untabled = test_stage::decide_tests(*program, TestStageCache{}, 0);
  ASSERT_TRUE(kept && untabled);
  ASSERT_TRUE(kept->state->table_kept);
  ASSERT_FALSE(untabled->state->table_kept);
  EXPECT_EQ(untabled->deny_applies, kept->deny_applies);
  EXPECT_EQ(untabled->allow_applies, kept->allow_applies);
  for (std::size_t rule = 0; rule < program->rules.size(); ++rule) {
    EXPECT_EQ(untabled->holds_for_some(rule), kept->holds_for_some(rule));
    EXPECT_EQ(untabled->fails_for_some(rule), kept->fails_for_some(rule));
    for (std::size_t test = 0; test < program->tests.size(); ++test) {
      EXPECT_EQ(untabled->applies(rule, test), kept->applies(rule, test));
    }
  }
  const auto after = test_stage::decide_tests(*program, TestStageRunner::cache(untabled->state));
  ASSERT_TRUE(after.has_value());
  EXPECT_EQ(after->deny_applies, kept->deny_applies);
  EXPECT_EQ(after->state->bits, kept->state->bits);
}

// A file without tests keeps rows of no width: reusing them must not touch
// the (absent) storage of either table. Caught by the sanitizer builds.
TEST(TestStageCache, RulesWithoutTestsCarryOver) {
  const auto first = analyse_inline_tests("deny x if y;\n", TestStageCache{});
  const std::string edited = "deny x if y;\nallow z if w;\n";
  expect_same(analyse_inline_tests(edited, first.cache), analyse_inline_tests(edited, TestStageCache{}));
}

}  // namespace
}  // namespace lirn
