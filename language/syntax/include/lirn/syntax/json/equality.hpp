// Equality and number helpers over JSON values as the rule language sees them:
// an integer never equals a float (1 is not 1.0), unlike nlohmann's own `==`.
// Pure functions, safe to call from any thread.
#pragma once

#include <cstdint>
#include <optional>

#include "lirn/syntax/ast.hpp"

namespace lirn {

// Same kind and same content: null, booleans, integers by value (signed and
// unsigned storage alike), floats by `==`, strings by bytes, arrays in order,
// objects by key set and member values. Never recurses: deeply nested values
// are compared with an explicit stack.
bool json_equal(const Json& a, const Json& b);

// A JSON number as a double (integers to the nearest double); absent for any
// other kind.
std::optional<double> json_number_as_double(const Json& value);

// The value of an integer number that is not negative, whichever integer
// storage nlohmann chose; absent for floats, negatives and other kinds.
std::optional<std::uint64_t> json_non_negative_integer(const Json& value);

}  // namespace lirn
