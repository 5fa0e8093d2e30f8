// Inside the inline test run: the table of what each compiled condition
// decided for each test request, rebuilt for every revision from the
// previous one. Rows are distinct condition keys, columns distinct request
// keys; a row or column whose tree was too deep to key is still in the table
// but never found again.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "lirn/ide/test_stage_cache.hpp"
#include "lirn/semantics/content_key.hpp"
#include "lirn/semantics/rule.hpp"

namespace lirn {
namespace test_stage {

struct CompiledCondition {
  std::optional<ConditionExpr> condition;  // absent: the rule always applies
  std::size_t nodes = 0;                   // what it adds to the policy's condition count
};

// Tables larger than this many cells are not kept: rules x tests bits grow
// with the square of the file, and a file of tens of thousands of rules and
// tests would hold gigabytes. Such a file is evaluated in full each time,
// reusing only compiled conditions and requests.
inline constexpr std::size_t kMaxTableCells = std::size_t{1} << 28;

struct State {
  std::unordered_map<ContentKey, std::uint32_t> row_of_key;
  std::vector<std::shared_ptr<const CompiledCondition>> conditions;  // per row
  std::unordered_map<ContentKey, std::uint32_t> column_of_key;
  std::vector<std::shared_ptr<const Json>> requests;  // per column
  bool table_kept = false;
  std::size_t words_per_row = 0;    // 0 when the table is not kept
  std::vector<std::uint64_t> bits;  // row-major; bit set: the condition holds for the request
  // Per row: bit 0 set when the condition holds for some request, bit 1 when
  // it fails for some.
  std::vector<std::uint8_t> outcomes;

  bool holds(std::uint32_t row, std::uint32_t column) const {
    return ((bits[row * words_per_row + column / 64] >> (column % 64)) & 1U) != 0;
  }
};

// One revision's decisions, and where each rule and test of its program sits.
struct Decisions {
  std::shared_ptr<const State> state;
  std::vector<std::uint32_t> rule_rows;     // per rule of the program
  std::vector<std::uint32_t> test_columns;  // per test of the program
  // Per column: whether some deny rule / some allow rule applies.
  std::vector<std::uint64_t> deny_applies;
  std::vector<std::uint64_t> allow_applies;

  bool applies(std::size_t rule, std::size_t test) const;
  // Whether the rule's condition holds for some test / fails for some test.
  bool holds_for_some(std::size_t rule) const { return (state->outcomes[rule_rows[rule]] & 1U) != 0; }
  bool fails_for_some(std::size_t rule) const { return (state->outcomes[rule_rows[rule]] & 2U) != 0; }
};

// Absent when a rule does not compile or the rules together compile to too
// many conditions (as compile_program refuses them).
// `known` gives the keys of rules without their bodies, whose compiled
// conditions `previous` holds.
std::optional<Decisions> decide_tests(const Program& program, const TestStageCache& previous,
                                     std::size_t max_cells = kMaxTableCells,
                                     const KnownConditionKeys* known = nullptr);

}  // namespace test_stage

// The one door into a TestStageCache's state.
struct TestStageRunner {
  static TestStageCache cache(std::shared_ptr<const test_stage::State> state) { return TestStageCache(std::move(state)); }
  static const test_stage::State* state(const TestStageCache& cache) { return cache.state_.get(); }
};

}  // namespace lirn
