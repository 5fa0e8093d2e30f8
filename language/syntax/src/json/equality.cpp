#include "lirn/syntax/json/equality.hpp"

#include <utility>
#include <vector>

namespace lirn {
namespace {

bool is_integer(const Json& v) { return v.is_number_integer(); }  // signed or unsigned storage

bool integers_equal(const Json& a, const Json& b) {
  // nlohmann stores non-negative parsed numbers unsigned and values built
  // from `int` signed, so compare by mathematical value.
  const bool a_neg = a.is_number_unsigned() ? false : a.get<std::int64_t>() < 0;
  const bool b_neg = b.is_number_unsigned() ? false : b.get<std::int64_t>() < 0;
  if (a_neg != b_neg) return false;
  if (a_neg) return a.get<std::int64_t>() == b.get<std::int64_t>();
  return a.get<std::uint64_t>() == b.get<std::uint64_t>();
}

// Compares the two values' own content; pushes child pairs for arrays and
// objects instead of descending into them.
bool shallow_equal(const Json& a, const Json& b, std::vector<std::pair<const Json*, const Json*>>& pending) {
  if (is_integer(a) || is_integer(b)) return is_integer(a) && is_integer(b) && integers_equal(a, b);
  if (a.type() != b.type()) return false;
  switch (a.type()) {
    case Json::value_t::null:
    case Json::value_t::discarded:
      return true;
    case Json::value_t::boolean:
      return a.get<bool>() == b.get<bool>();
    case Json::value_t::number_float:
      return a.get<double>() == b.get<double>();
    case Json::value_t::string:
      return a.get_ref<const std::string&>() == b.get_ref<const std::string&>();
    case Json::value_t::binary:
      return a == b;
    case Json::value_t::array: {
      if (a.size() != b.size()) return false;
      for (std::size_t i = 0; i < a.size(); ++i) pending.emplace_back(&a[i], &b[i]);
      return true;
    }
    case Json::value_t::object: {
      if (a.size() != b.size()) return false;
      // Both maps iterate in ascending key order, so equal key sets line up.
      auto ib = b.begin();
      for (auto ia = a.begin(); ia != a.end(); ++ia, ++ib) {
        if (ia.key() != ib.key()) return false;
        pending.emplace_back(&ia.value(), &ib.value());
      }
      return true;
    }
    default:
      return false;
  }
}

}  // namespace

bool json_equal(const Json& a, const Json& b) {
  std::vector<std::pair<const Json*, const Json*>> pending{{&a, &b}};
  while (!pending.empty()) {
    auto [x, y] = pending.back();
    pending.pop_back();
    if (!shallow_equal(*x, *y, pending)) return false;
  }
  return true;
}

std::optional<double> json_number_as_double(const Json& value) {
  if (value.is_number_unsigned()) return static_cast<double>(value.get<std::uint64_t>());
  if (value.is_number_integer()) return static_cast<double>(value.get<std::int64_t>());
  if (value.is_number_float()) return value.get<double>();
  return std::nullopt;
}

std::optional<std::uint64_t> json_non_negative_integer(const Json& value) {
  if (value.is_number_unsigned()) return value.get<std::uint64_t>();
  if (value.is_number_integer()) {
    const auto v = value.get<std::int64_t>();
    if (v >= 0) return static_cast<std::uint64_t>(v);
  }
  return std::nullopt;
}

}  // namespace lirn
