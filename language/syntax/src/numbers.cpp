/*
 * Turns lexer doubles into JSON literals and array indices: non-finite values become null,
 * integral values within 2^63 become integers, and other values stay floats or are clamped.
 */
#include "lirn/syntax/numbers.hpp"

#include <cmath>
#include <limits>

namespace lirn {

nlohmann::json number_literal(double value) {
  if (!std::isfinite(value)) return nlohmann::json(nullptr);
  constexpr double kTwoTo63 = 9223372036854775808.0;
  if (std::trunc(value) != value || std::fabs(value) > kTwoTo63) return nlohmann::json(value);
  // Exactly 2^63 passes the range test but exceeds int64, so it is clamped to the int64 maximum
  // and then stored unsigned.
  const std::int64_t integer = value >= kTwoTo63 ? std::numeric_limits<std::int64_t>::max()
                                                 : static_cast<std::int64_t>(value);
  if (integer >= 0) return nlohmann::json(static_cast<std::uint64_t>(integer));
  return nlohmann::json(integer);
}

std::uint64_t number_to_index(double value) {
  // Negative values, zero and NaN all give index 0.
  if (!(value > 0)) return 0;
  if (value >= 18446744073709551616.0) return std::numeric_limits<std::uint64_t>::max();
  return static_cast<std::uint64_t>(value);
}

}  // namespace lirn
