/*
 * Implements the value operators that conditions apply: entity-reference equality by id, numeric
 * and decimal ordering, and IP address tests. Decimal comparisons accept JSON numbers and also
 * strings, which parse_decimal_text checks strictly and turns into doubles. IP text goes through
 * inet_pton, tried as IPv4 first and IPv6 second, into an IpAddress whose bytes the predicates
 * then read. The comparison and address tests return false instead of failing when an operand has
 * the wrong type or does not parse.
 */
#include "lirn/semantics/operators.hpp"

#include <arpa/inet.h>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <string>

#include "lirn/syntax/json/equality.hpp"
#include "lirn/semantics/path.hpp"

namespace lirn {
namespace {

// True only for an object whose "id" member is JSON-equal to id; id itself may be any JSON.
bool holds_id(const Json& object, const Json& id) {
  if (!object.is_object()) return false;
  auto it = object.find("id");
  return it != object.end() && json_equal(*it, id);
}

// A NaN operand makes every ordering false, by the comparison rules of double.
bool ordered(Ordering ordering, double left, double right) {
  switch (ordering) {
    case Ordering::Lt: return left < right;
    case Ordering::Le: return left <= right;
    case Ordering::Gt: return left > right;
    case Ordering::Ge: return left >= right;
  }
  return false;
}

// Only text is lowered, so lower_word must already be lowercase: "INF" matches "inf", but "Inf" as
// lower_word matches nothing.
bool equals_ignoring_case(std::string_view text, std::string_view lower_word) {
  if (text.size() != lower_word.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(text[i])) != lower_word[i]) return false;
  }
  return true;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Digits with an optional point, at least one digit, then an optional
// exponent with digits; nothing else.
bool is_decimal_number_text(std::string_view t) {
  std::size_t i = 0;
  std::size_t digits = 0;
  while (i < t.size() && is_digit(t[i])) ++i, ++digits;
  if (i < t.size() && t[i] == '.') {
    ++i;
    while (i < t.size() && is_digit(t[i])) ++i, ++digits;
  }
  if (digits == 0) return false;
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    ++i;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    const std::size_t start = i;
    while (i < t.size() && is_digit(t[i])) ++i;
    if (i == start) return false;
  }
  return i == t.size();
}

std::optional<double> decimal_operand(const Json& v) {
  if (v.is_string()) return parse_decimal_text(v.get_ref<const std::string&>());
  return json_number_as_double(v);
}

std::optional<IpAddress> parse_family(std::string_view text, bool v6) {
  // inet_pton needs a terminated string; an embedded NUL would cut the text short.
  if (text.find('\0') != std::string_view::npos) return std::nullopt;
  const std::string buffer(text);
  IpAddress address;
  address.v6 = v6;
  // inet_pton returns 1 only on success, writing 4 bytes for AF_INET and 16 for AF_INET6.
  if (inet_pton(v6 ? AF_INET6 : AF_INET, buffer.c_str(), address.bytes.data()) != 1) return std::nullopt;
  return address;
}

// With bits 20, bytes 0 and 1 must match and byte 2 is compared under mask 0xF0. At 32 or 128 bits
// rest is 0, so it returns before reading bytes[whole], which lies past the address.
bool prefix_bits_equal(const IpAddress& a, const IpAddress& b, std::uint64_t bits) {
  const std::uint64_t whole = bits / 8;
  for (std::uint64_t i = 0; i < whole; ++i) {
    if (a.bytes[i] != b.bytes[i]) return false;
  }
  const auto rest = static_cast<unsigned>(bits % 8);
  if (rest == 0) return true;
  const auto mask = static_cast<std::uint8_t>(0xFFu << (8 - rest));
  return (a.bytes[whole] & mask) == (b.bytes[whole] & mask);
}

}  // namespace

// Symmetric: a string on either side matches an object on the other whose "id" equals it, so "u1"
// and {"id":"u1"} match in both orders.
bool entity_id_matches(const Json& a, const Json& b) {
  if (a.is_string() && holds_id(b, a)) return true;
  return b.is_string() && holds_id(a, b);
}

bool compare_numbers(Ordering ordering, const Json& value, const Json& literal) {
  const auto left = json_number_as_double(value);
  const auto right = json_number_as_double(literal);
  return left && right && ordered(ordering, *left, *right);
}

// Either operand may be a number or numeric text, so "2.5" against 3 orders; the literal is parsed
// only once the value has, and text "nan", which parses to NaN, gives false.
bool decimal_cmp(Ordering ordering, const Json& value, const Json& literal) {
  const auto left = decimal_operand(value);
  if (!left) return false;
  const auto right = decimal_operand(literal);
  if (!right || std::isnan(*left) || std::isnan(*right)) return false;
  return ordered(ordering, *left, *right);
}

// One leading sign comes off first, then inf, infinity and nan are accepted in any case; `-1.5e2`
// leaves body `1.5e2` and gives -150, while `--1` fails validation. A sign on nan is dropped.
std::optional<double> parse_decimal_text(std::string_view text) {
  double sign = 1.0;
  std::string_view body = text;
  if (!body.empty() && (body.front() == '+' || body.front() == '-')) {
    if (body.front() == '-') sign = -1.0;
    body.remove_prefix(1);
  }
  if (equals_ignoring_case(body, "inf") || equals_ignoring_case(body, "infinity")) return sign * HUGE_VAL;
  if (equals_ignoring_case(body, "nan")) return std::nan("");
  if (!is_decimal_number_text(body)) return std::nullopt;
  // strtod rounds correctly and gives infinity or zero past the double range.
  const std::string buffer(body);
  return sign * std::strtod(buffer.c_str(), nullptr);
}

// IPv4 is tried first, so dotted-quad text yields v6 false.
std::optional<IpAddress> parse_ip_address(std::string_view text) {
  if (auto v4 = parse_family(text, false)) return v4;
  return parse_family(text, true);
}

bool is_ipv4(std::string_view text) { return parse_family(text, false).has_value(); }

bool is_ipv6(std::string_view text) { return parse_family(text, true).has_value(); }

// IPv4 counts anywhere with first byte 127; IPv6 only when it is exactly ::1.
bool is_loopback(std::string_view text) {
  const auto ip = parse_ip_address(text);
  if (!ip) return false;
  if (!ip->v6) return ip->bytes[0] == 127;
  for (std::size_t i = 0; i < 15; ++i) {
    if (ip->bytes[i] != 0) return false;
  }
  return ip->bytes[15] == 1;
}

bool is_multicast(std::string_view text) {
  const auto ip = parse_ip_address(text);
  if (!ip) return false;
  if (!ip->v6) return ip->bytes[0] >= 224 && ip->bytes[0] <= 239;
  return ip->bytes[0] == 0xFF;
}

bool ip_in_range(std::string_view address, std::string_view range) {
  const auto ip = parse_ip_address(address);
  if (!ip) return false;
  const auto slash = range.find('/');
  if (slash == std::string_view::npos || range.find('/', slash + 1) != std::string_view::npos) return false;
  const auto network = parse_ip_address(range.substr(0, slash));
  const auto prefix = parse_unsigned_decimal(range.substr(slash + 1));
  if (!network || !prefix || *prefix > UINT32_MAX) return false;
  if (ip->v6 != network->v6 || *prefix > (ip->v6 ? 128u : 32u)) return false;
  return prefix_bits_equal(*ip, *network, *prefix);
}

}  // namespace lirn
