// Where each rule of a Lirn file is written, read from the grammar records,
// for features that report on the compiled rules (coverage, test results):
// the compiler keeps one rule per rule item, in file order. Pure functions,
// thread-safe.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "lirn/syntax/grammar/program.hpp"

namespace lirn {

struct PlacedRule {
  std::string name;          // as the compiler names the rule
  grammar::SourceSpan span;  // its name, or its effect keyword when it has none
};

// Every rule item, in file order.
std::vector<PlacedRule> rule_places(const grammar::Program& program);

// The place of the compiled rule number `index`, called `name`: the rule
// item at that index when its name agrees, else the first rule item of that
// name; null when there is none.
const PlacedRule* place_of(const std::vector<PlacedRule>& places, std::size_t index, std::string_view name);

}  // namespace lirn
