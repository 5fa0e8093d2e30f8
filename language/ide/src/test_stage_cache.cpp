// The decision table of the inline tests, rebuilt from the previous one: a
// rule whose condition key is known keeps its compiled condition, a test
// whose request key is known keeps its request, and a cell whose row and
// column are both known keeps its bit. Only the rest is compiled, built or
// evaluated, so a one-character edit costs one row or one column.
#include <cstring>

#include "lirn/semantics/compiler.hpp"
#include "test_decisions.hpp"

namespace lirn {
namespace test_stage {
namespace {

constexpr std::int64_t kNew = -1;

std::shared_ptr<const CompiledCondition> compile_condition(const RuleAst& rule, const AssertionMap& asserts,
                                                           const TypeRegistry& registry) {
  std::size_t nodes = 0;
  auto compiled = compile_rule(rule, asserts, registry, nodes);
  if (!compiled) return nullptr;
  return std::make_shared<const CompiledCondition>(CompiledCondition{std::move(compiled->condition), nodes});
}

// Rows and columns of the new table, with where each was in the old one.
struct Placement {
  std::vector<std::int64_t> old_rows;
  std::vector<std::int64_t> old_columns;
};

template <class Map>
std::int64_t old_index(const Map* old, const std::optional<ContentKey>& key) {
  if (old == nullptr || !key) return kNew;
  const auto found = old->find(*key);
  return found == old->end() ? kNew : static_cast<std::int64_t>(found->second);
}

// False when a rule does not compile or the policy grows too large; the
// condition count is summed over every rule as compile_program sums it.
bool place_rules(const Program& program, const State* old, State& next, Decisions& decisions, Placement& placement) {
  const AssertionMap asserts = assertion_map(program);
  const TypeRegistry registry = TypeRegistry::from_modules(program.modules);
  RuleKeys keys(asserts, registry);
  std::size_t nodes = 0;
  decisions.rule_rows.reserve(program.rules.size());
  for (const RuleAst& rule : program.rules) {
    const auto key = keys.condition_key(rule);
    const std::int64_t same = old_index(&next.row_of_key, key);
    if (same != kNew) {
      nodes += next.conditions[static_cast<std::size_t>(same)]->nodes;
      if (nodes > kMaxConditionNodes) return false;
      decisions.rule_rows.push_back(static_cast<std::uint32_t>(same));
      continue;
    }
    const std::int64_t before = old_index(old != nullptr ? &old->row_of_key : nullptr, key);
    auto condition = before != kNew ? old->conditions[static_cast<std::size_t>(before)]
                                    : compile_condition(rule, asserts, registry);
    if (!condition) return false;
    nodes += condition->nodes;
    if (nodes > kMaxConditionNodes) return false;
    const auto row = static_cast<std::uint32_t>(next.conditions.size());
    next.conditions.push_back(std::move(condition));
    if (key) next.row_of_key.emplace(*key, row);
    placement.old_rows.push_back(before);
    decisions.rule_rows.push_back(row);
  }
  return true;
}

void place_tests(const Program& program, const State* old, State& next, Decisions& decisions, Placement& placement) {
  decisions.test_columns.reserve(program.tests.size());
  for (const TestDef& test : program.tests) {
    const auto key = entities_key(test.entities);
    const std::int64_t same = old_index(&next.column_of_key, key);
    if (same != kNew) {
      decisions.test_columns.push_back(static_cast<std::uint32_t>(same));
      continue;
    }
    const std::int64_t before = old_index(old != nullptr ? &old->column_of_key : nullptr, key);
    auto request = before != kNew ? old->requests[static_cast<std::size_t>(before)]
                                  : std::make_shared<const Json>(build_test_request(test));
    const auto column = static_cast<std::uint32_t>(next.requests.size());
    next.requests.push_back(std::move(request));
    if (key) next.column_of_key.emplace(*key, column);
    placement.old_columns.push_back(before);
    decisions.test_columns.push_back(column);
  }
}

// When every column is where it was, a known row is copied whole.
bool columns_unchanged(const State* old, const Placement& placement) {
  if (old == nullptr || old->requests.size() != placement.old_columns.size()) return false;
  for (std::size_t column = 0; column < placement.old_columns.size(); ++column) {
    if (placement.old_columns[column] != static_cast<std::int64_t>(column)) return false;
  }
  return true;
}

void fill_bits(const State* old, const Placement& placement, State& next) {
  const std::size_t columns = next.requests.size();
  next.words_per_row = (columns + 63) / 64;
  next.bits.assign(next.conditions.size() * next.words_per_row, 0);
  const bool whole_rows = columns_unchanged(old, placement);
  std::vector<ShapeCache> shapes(columns);  // one per request, shared by the rows evaluated
  for (std::size_t row = 0; row < next.conditions.size(); ++row) {
    std::uint64_t* bits = next.bits.data() + row * next.words_per_row;
    const std::int64_t old_row = placement.old_rows[row];
    if (old_row != kNew && whole_rows) {
      std::memcpy(bits, old->bits.data() + static_cast<std::size_t>(old_row) * old->words_per_row,
                  next.words_per_row * sizeof(std::uint64_t));
      continue;
    }
    const auto& condition = next.conditions[row]->condition;
    for (std::size_t column = 0; column < columns; ++column) {
      const std::int64_t old_column = placement.old_columns[column];
      const bool holds = old_row != kNew && old_column != kNew
                             ? old->holds(static_cast<std::uint32_t>(old_row), static_cast<std::uint32_t>(old_column))
                             : !condition || evaluate(*condition, *next.requests[column], shapes[column]);
      if (holds) bits[column / 64] |= std::uint64_t{1} << (column % 64);
    }
  }
}

}  // namespace

bool Decisions::holds_for_some(std::size_t rule) const {
  const std::uint64_t* bits = state->bits.data() + rule_rows[rule] * state->words_per_row;
  for (std::size_t word = 0; word < state->words_per_row; ++word) {
    if (bits[word] != 0) return true;
  }
  return false;
}

bool Decisions::fails_for_some(std::size_t rule) const {
  const std::uint64_t* bits = state->bits.data() + rule_rows[rule] * state->words_per_row;
  const std::size_t columns = state->requests.size();
  for (std::size_t word = 0; word < state->words_per_row; ++word) {
    const std::size_t used = std::min<std::size_t>(64, columns - word * 64);
    const std::uint64_t mask = used == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << used) - 1;
    if ((bits[word] & mask) != mask) return true;
  }
  return false;
}

std::optional<Decisions> decide_tests(const Program& program, const TestStageCache& previous) {
  const State* old = TestStageRunner::state(previous);
  auto next = std::make_shared<State>();
  Decisions decisions;
  Placement placement;
  if (!place_rules(program, old, *next, decisions, placement)) return std::nullopt;
  place_tests(program, old, *next, decisions, placement);
  fill_bits(old, placement, *next);
  decisions.state = std::move(next);
  return decisions;
}

}  // namespace test_stage

std::size_t TestStageCache::rule_count() const { return state_ ? state_->conditions.size() : 0; }
std::size_t TestStageCache::test_count() const { return state_ ? state_->requests.size() : 0; }

}  // namespace lirn
