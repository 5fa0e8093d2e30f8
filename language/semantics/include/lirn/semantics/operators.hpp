// Leaf value operators of conditions: entity identity, `like` globs, numeric
// and decimal-text ordering, and IP address predicates. Each takes JSON
// values or their string contents and answers true or false; nothing fails,
// malformed input simply gives false. Pure functions, thread-safe.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <variant>

#include "lirn/syntax/ast.hpp"

namespace lirn {

struct Pattern;

// The four orderings shared by the numeric and decimal comparisons.
enum class Ordering { Lt, Le, Gt, Ge };

// Structural match of a found value against a compiled pattern: literals by
// JSON equality, object patterns by their keys (extra keys ignored), array
// patterns element by element, wildcards always, path references never.
bool match_ref_inner(const Json& value, const Pattern& pattern);

// One side a string s, the other an object whose "id" member is JSON-equal
// to s; either order.
bool entity_id_matches(const Json& a, const Json& b);

// `*` matches any run of bytes (also none); every other byte matches itself.
// Whole-text match, case-sensitive, no escapes. Linear in the sizes of text
// and glob.
bool glob_match(std::string_view text, std::string_view glob);

// Both must be JSON numbers; compared as doubles. Anything else: false.
bool compare_numbers(Ordering ordering, const Json& value, const Json& literal);

// Each side a JSON number or a string holding a decimal floating-point text;
// compared as doubles. Unparsable text, other kinds or NaN: false.
bool decimal_cmp(Ordering ordering, const Json& value, const Json& literal);

// The decimal text form: [+-] digits with an optional point (at least one
// digit) and optional exponent, or inf / infinity / nan in any case.
std::optional<double> parse_decimal_text(std::string_view text);

// A parsed IP address: four bytes for IPv4, sixteen for IPv6.
struct IpAddress {
  bool v6 = false;
  std::array<std::uint8_t, 16> bytes{};
};

// Dotted IPv4 (four octets 0..255, no leading zeros) tried first, then the
// RFC 4291 text form of IPv6 (no zone, no brackets).
std::optional<IpAddress> parse_ip_address(std::string_view text);

bool is_ipv4(std::string_view text);
bool is_ipv6(std::string_view text);
bool is_loopback(std::string_view text);   // 127.x.x.x or ::1
bool is_multicast(std::string_view text);  // 224..239.x.x.x or ff..

// `address` inside `network/prefix` of the same family; host bits of the
// network are ignored, prefix 0 holds every address of the family.
bool ip_in_range(std::string_view address, std::string_view range);

}  // namespace lirn
