// Where each rule and each test of a Lirn file is written, read from the
// grammar records, for features that report on what the compiler read
// (coverage, test results): it keeps one rule per rule item and one test per
// test block, in file order. Pure functions, thread-safe.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "lirn/syntax/grammar/program.hpp"

namespace lirn {

struct PlacedItem {
  std::string name;          // as the compiler names the rule or test
  grammar::SourceSpan span;  // its name (a rule without one: its effect keyword)
};

// Every rule item, in file order.
std::vector<PlacedItem> rule_places(const grammar::Program& program);
// Every test block, in file order.
std::vector<PlacedItem> test_places(const grammar::Program& program);

// The place of rule (or test) number `index` as compiled, called `name`: the
// item at that index when its name agrees, else the first item of that name;
// null when there is none.
const PlacedItem* place_of(const std::vector<PlacedItem>& places, std::size_t index, std::string_view name);

}  // namespace lirn
