// What a number written in Lirn means as a value and as a path index. Both
// readers (the hand-written parser and the grammar's records) and every
// place a number appears (patterns, test values, indexes) go through these,
// so `5` is the same value wherever it is written. Pure functions.
#pragma once

#include <cstdint>

#include <nlohmann/json.hpp>

namespace lirn {

// A literal value: integral values of magnitude up to 2^63 become JSON
// integers (2^63 saturates to the largest signed value; non-negative ones are
// stored unsigned), other finite values floats, non-finite values null.
nlohmann::json number_literal(double value);

// An index from a number: truncated toward zero, saturating at both ends
// (negative values and NaN give 0).
std::uint64_t number_to_index(double value);

}  // namespace lirn
