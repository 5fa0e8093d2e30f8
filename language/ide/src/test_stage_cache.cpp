// The decision table of the inline tests, rebuilt from the previous one: a
// rule whose condition key is known keeps its compiled condition, a test
// whose request key is known keeps its request, and a cell whose row and
// column are both known keeps its bit. Only the rest is compiled, built or
// evaluated, so a one-character edit costs one row or one column.
#include <algorithm>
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
bool place_rules(const Program& program, const KnownConditionKeys* known, const State* old, State& next,
                 Decisions& decisions, Placement& placement) {
  const AssertionMap asserts = assertion_map(program);
  const TypeRegistry registry = TypeRegistry::from_modules(program.modules);
  RuleKeys keys(asserts, registry);
  std::size_t nodes = 0;
  decisions.rule_rows.reserve(program.rules.size());
  for (std::size_t i = 0; i < program.rules.size(); ++i) {
    const RuleAst& rule = program.rules[i];
    const bool bodiless = known != nullptr && i < known->size() && (*known)[i].has_value();
    const auto key = bodiless ? (*known)[i] : keys.condition_key(rule);
    const std::int64_t same = old_index(&next.row_of_key, key);
    if (same != kNew) {
      nodes += next.conditions[static_cast<std::size_t>(same)]->nodes;
      if (nodes > kMaxConditionNodes) return false;
      decisions.rule_rows.push_back(static_cast<std::uint32_t>(same));
      continue;
    }
    const std::int64_t before = old_index(old != nullptr ? &old->row_of_key : nullptr, key);
    // A rule without its body is never new: its pieces keep bodies unless
    // the previous run holds their keys.
    if (before == kNew && bodiless) return false;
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

void set_bit(std::uint64_t* bits, std::size_t column) { bits[column / 64] |= std::uint64_t{1} << (column % 64); }

// One row's bits: copied or looked up where the old table knows them,
// evaluated elsewhere.
void fill_row(const State* old, const Placement& placement, bool whole_rows, std::size_t row, State& next,
              std::vector<ShapeCache>& shapes, std::uint64_t* bits) {
  const std::size_t columns = next.requests.size();
  const std::size_t words = (columns + 63) / 64;
  const std::int64_t old_row = old != nullptr && old->table_kept ? placement.old_rows[row] : kNew;
  if (old_row != kNew && whole_rows) {
    // Without tests a row has no words, and both tables may have no storage.
    if (words == 0) return;
    std::memcpy(bits, old->bits.data() + static_cast<std::size_t>(old_row) * old->words_per_row,
                words * sizeof(std::uint64_t));
    return;
  }
  const auto& condition = next.conditions[row]->condition;
  for (std::size_t column = 0; column < columns; ++column) {
    const std::int64_t old_column = placement.old_columns[column];
    const bool holds = old_row != kNew && old_column != kNew
                           ? old->holds(static_cast<std::uint32_t>(old_row), static_cast<std::uint32_t>(old_column))
                           : !condition || evaluate(*condition, *next.requests[column], shapes[column]);
    if (holds) set_bit(bits, column);
  }
}

std::uint8_t outcome_of_row(const std::uint64_t* bits, std::size_t columns) {
  std::uint8_t outcome = 0;
  for (std::size_t word = 0; word * 64 < columns; ++word) {
    const std::size_t used = std::min<std::size_t>(64, columns - word * 64);
    const std::uint64_t mask = used == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << used) - 1;
    if ((bits[word] & mask) != 0) outcome |= 1U;
    if ((bits[word] & mask) != mask) outcome |= 2U;
  }
  return outcome;
}

// Fills the table (or, when it is too large to keep, one row at a time) and
// gathers each row's outcomes and each column's deny and allow.
void fill_table(const Program& program, const State* old, const Placement& placement, std::size_t max_cells,
                State& next, Decisions& decisions) {
  const std::size_t rows = next.conditions.size();
  const std::size_t columns = next.requests.size();
  const std::size_t words = (columns + 63) / 64;
  next.table_kept = columns == 0 || rows <= max_cells / columns;
  next.words_per_row = next.table_kept ? words : 0;
  next.bits.assign(next.table_kept ? rows * words : 0, 0);
  next.outcomes.assign(rows, 0);
  // Which rows deny and which allow: one condition may serve rules of both.
  std::vector<std::uint8_t> effects(rows, 0);
  for (std::size_t rule = 0; rule < program.rules.size(); ++rule) {
    effects[decisions.rule_rows[rule]] |= program.rules[rule].effect == EffectAst::Deny ? 1U : 2U;
  }
  decisions.deny_applies.assign(words, 0);
  decisions.allow_applies.assign(words, 0);
  const bool whole_rows = columns_unchanged(old, placement);
  std::vector<ShapeCache> shapes(columns);  // one per request, shared by the rows evaluated
  std::vector<std::uint64_t> scratch(next.table_kept ? 0 : words);
  for (std::size_t row = 0; row < rows; ++row) {
    std::uint64_t* bits = next.table_kept ? next.bits.data() + row * words : scratch.data();
    if (!next.table_kept) std::fill(scratch.begin(), scratch.end(), 0);
    fill_row(old, placement, whole_rows, row, next, shapes, bits);
    next.outcomes[row] = outcome_of_row(bits, columns);
    for (std::size_t word = 0; word < words; ++word) {
      if ((effects[row] & 1U) != 0) decisions.deny_applies[word] |= bits[word];
      if ((effects[row] & 2U) != 0) decisions.allow_applies[word] |= bits[word];
    }
  }
}

}  // namespace

bool Decisions::applies(std::size_t rule, std::size_t test) const {
  const std::uint32_t row = rule_rows[rule];
  const std::uint32_t column = test_columns[test];
  if (state->table_kept) return state->holds(row, column);
  const auto& condition = state->conditions[row]->condition;
  return !condition || evaluate(*condition, *state->requests[column]);
}

std::optional<Decisions> decide_tests(const Program& program, const TestStageCache& previous, std::size_t max_cells,
                                     const KnownConditionKeys* known) {
  const State* old = TestStageRunner::state(previous);
  auto next = std::make_shared<State>();
  Decisions decisions;
  Placement placement;
  if (!place_rules(program, known, old, *next, decisions, placement)) return std::nullopt;
  place_tests(program, old, *next, decisions, placement);
  fill_table(program, old, placement, max_cells, *next, decisions);
  decisions.state = std::move(next);
  return decisions;
}

}  // namespace test_stage

std::size_t TestStageCache::rule_count() const { return state_ ? state_->conditions.size() : 0; }
std::size_t TestStageCache::test_count() const { return state_ ? state_->requests.size() : 0; }

}  // namespace lirn
