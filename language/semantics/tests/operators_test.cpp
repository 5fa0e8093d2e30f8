/*
 * Table-driven tests for the policy operators: entity-id matching, glob matching, numeric and
 * decimal-string ordering, IP predicates and CIDR ranges. Glob matching also gets long inputs that
 * punish slow strategies. It is also compared exhaustively against a plain dynamic-programming
 * reference over every short text and glob. Each table case is traced with SCOPED_TRACE so a
 * failure names its inputs.
 */
#include "lirn/semantics/operators.hpp"
#include "lirn/syntax/json/text.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <string_view>
#include <vector>

namespace lirn {
namespace {

TEST(EntityIdMatches, EitherOrderStringsOnly) {
  struct Case {
    const char* a;
    const char* b;
    bool matches;
  };
  // A bare string matches an object only through that object's "id" field holding the same string,
  // in either argument order. A numeric id, two strings, two objects, another key or an array all
  // give false.
  const Case cases[] = {
      {R"("alice")", R"({"id": "alice"})", true},
      {R"({"id": "alice", "role": "x"})", R"("alice")", true},
      {R"("alice")", R"({"id": "bob"})", false},
      {R"("7")", R"({"id": 7})", false},
      {"7", R"({"id": 7})", false},
      {R"("alice")", R"("alice")", false},  // equality is the caller's business
      {R"({"id": "a"})", R"({"id": "a"})", false},
      {R"("alice")", R"({"name": "alice"})", false},
      {R"("alice")", R"(["alice"])", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " / " + c.b);
    EXPECT_EQ(entity_id_matches(parse_json(c.a), parse_json(c.b)), c.matches);
  }
}

TEST(GlobMatch, Table) {
  struct Case {
    std::string_view text;
    std::string_view glob;
    bool matches;
  };
  // Only `*` in the glob is special: it matches any run of bytes, including none. Matching is
  // byte-wise and case-sensitive, and the whole text must be consumed. So "ab" against "ab*ab"
  // fails, because the two literal ends would have to overlap.
  const Case cases[] = {
      {"report.pdf", "*.pdf", true},
      {"report.pdf", "*.PDF", false},
      {"abc", "a*c*", true},
      {"abc", "b*", false},
      {"", "*", true},
      {"", "", true},
      {"a", "", false},
      {"", "a", false},
      {"abc", "abc", true},
      {"abc", "ab", false},
      {"ab", "ab*ab", false},
      {"abab", "*ab", true},
      {"abab", "ab*ab", true},
      {"administrator", "admin*", true},
      {"xadmin", "admin*", false},
      {"top secret file", "*secret*", true},
      {"aXbYc", "a*b*c", true},
      {"aXcYb", "a*b*c", false},
      {"abcbc", "a*bc", true},
      {"mississippi", "m*iss*ppi", true},
      {"mississippi", "m*iss*iss*ppi", true},
      {"mississippi", "m*iss*iss*iss*ppi", false},
      {"a*b", "a*b", true},  // `*` in the text is an ordinary byte
      {"aaa", "**a**", true},
      {"ab", "a**", true},
      {"caf\xc3\xa9", "caf*", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " ~ " + std::string(c.glob));
    EXPECT_EQ(glob_match(c.text, c.glob), c.matches);
  }
}

// Many stars and a long text that almost matches: a backtracking matcher
// would take exponential time here (bench/like_bench.cpp times it).
TEST(GlobMatch, ManyStarsOnLongAlmostMatchingText) {
  // 200000 a's against fifty "*a" pairs. With a trailing "*b" nothing can match, since the text
  // has no b. A trailing "*" matches, and appending b to the text makes the "*b" form match.
  const std::string text(200000, 'a');
  std::string glob;
  for (int i = 0; i < 50; ++i) glob += "*a";
  EXPECT_FALSE(glob_match(text, glob + "*b"));
  EXPECT_TRUE(glob_match(text, glob + "*"));
  EXPECT_TRUE(glob_match(text + "b", glob + "*b"));
}

// The textbook dynamic programme over (text prefix, glob prefix): slow but
// obviously right, the reference for the fast matcher.
bool reference_glob(std::string_view text, std::string_view glob) {
  // m[t][g] is true when the first t text bytes match the first g glob bytes; the table has
  // (text.size()+1) by (glob.size()+1) cells.
  std::vector<std::vector<bool>> m(text.size() + 1, std::vector<bool>(glob.size() + 1, false));
  m[0][0] = true;
  // An empty text matches a glob prefix only if that prefix is all stars; for "**a" the row reads
  // true, true, true, false.
  for (std::size_t g = 1; g <= glob.size(); ++g) m[0][g] = m[0][g - 1] && glob[g - 1] == '*';
  for (std::size_t t = 1; t <= text.size(); ++t) {
    for (std::size_t g = 1; g <= glob.size(); ++g) {
      // A star either matches nothing, which drops it (m[t][g-1]), or absorbs one more text byte
      // (m[t-1][g]). Any other glob byte must equal the text byte, and the shorter prefixes must
      // match.
      m[t][g] = glob[g - 1] == '*' ? m[t][g - 1] || m[t - 1][g]
                                   : m[t - 1][g - 1] && glob[g - 1] == text[t - 1];
    }
  }
  return m[text.size()][glob.size()];
}

// Every word over the alphabet up to the given length.
std::vector<std::string> words(std::string_view alphabet, std::size_t max_length) {
  // Breadth-first: `all` doubles as the queue, so words come out in order of length, and a word of
  // max_length is kept but not extended. For "ab" and 2 this gives "", a, b, aa, ab, ba, bb.
  std::vector<std::string> all{""};
  for (std::size_t i = 0; i < all.size(); ++i) {
    if (all[i].size() == max_length) continue;
    for (char c : alphabet) all.push_back(all[i] + c);
  }
  return all;
}

// All short texts against all short globs: overlapping prefix and suffix,
// repeated segments and runs of stars are all in there.
TEST(GlobMatch, AgreesWithTheReferenceOnAllShortCases) {
  // 255 texts (lengths 0 to 7 over a, b) against 1093 globs (lengths 0 to 6 over a, b, *).
  // ASSERT_EQ stops the test at the first disagreement.
  const auto texts = words("ab", 7);
  const auto globs = words("ab*", 6);
  for (const auto& glob : globs) {
    for (const auto& text : texts) {
      ASSERT_EQ(glob_match(text, glob), reference_glob(text, glob)) << text << " ~ " << glob;
    }
  }
}

// A long segment that almost matches everywhere, as a suffix and in the
// middle: quadratic for a matcher that retries the segment at every shift.
TEST(GlobMatch, AlmostMatchingSegmentOnLongText) {
  // The segment is 20000 a's followed by b, and the million-byte text has no b, so the first three
  // calls must fail. Once a b is appended, the segment matches at the very end.
  const std::string text(1000000, 'a');
  const std::string segment = std::string(20000, 'a') + "b";
  EXPECT_FALSE(glob_match(text, "*" + segment));
  EXPECT_FALSE(glob_match(text, "*" + segment + "*"));
  EXPECT_FALSE(glob_match(text, "a*" + segment + "*a"));
  EXPECT_TRUE(glob_match(text + "b", "*" + segment + "*"));
}

TEST(CompareNumbers, Table) {
  struct Case {
    Ordering ordering;
    const char* value;
    const char* literal;
    bool holds;
  };
  // Orderings hold only when both sides are JSON numbers; a string, boolean or null on either side
  // makes every ordering false. The Ge case compares an integer near the top of the unsigned
  // 64-bit range with an exponent literal.
  const Case cases[] = {
      {Ordering::Lt, "5.5", "10", true},
      {Ordering::Lt, "10", "10", false},
      {Ordering::Le, "10.0", "10", true},  // ordering compares by value
      {Ordering::Gt, "-1", "-2", true},
      {Ordering::Ge, "18446744073709551615", "1e19", true},
      {Ordering::Lt, R"("5")", "10", false},  // strings are never ordered
      {Ordering::Lt, "5", R"("10")", false},
      {Ordering::Gt, "true", "0", false},
      {Ordering::Ge, "null", "0", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.value) + " vs " + c.literal);
    EXPECT_EQ(compare_numbers(c.ordering, parse_json(c.value), parse_json(c.literal)), c.holds);
  }
}

TEST(DecimalCmp, Table) {
  struct Case {
    Ordering ordering;
    const char* value;
    const char* literal;
    bool holds;
  };
  // Either side may be a JSON number or a string holding decimal text. Such text may have an
  // optional sign, digits on either side of an optional point and an optional exponent, or be an
  // infinity spelling. Spaces, underscores, hex, a bare point or exponent, an empty string, any
  // NaN spelling, or a non-number non-string makes every ordering false. "1.10" and "1.1" compare
  // as equal values.
  const Case cases[] = {
      {Ordering::Lt, R"("1.5")", R"("2")", true},
      {Ordering::Lt, "1.5", R"("2.0")", true},
      {Ordering::Lt, R"("abc")", R"("2")", false},
      {Ordering::Lt, R"("nan")", R"("2")", false},
      {Ordering::Ge, R"("2")", R"("NaN")", false},
      {Ordering::Ge, R"("1.10")", R"("1.1")", true},
      {Ordering::Gt, R"("1.10")", R"("1.1")", false},
      {Ordering::Gt, R"("Infinity")", "1e308", true},
      {Ordering::Lt, R"("-inf")", R"("-1e308")", true},
      {Ordering::Le, R"("+3")", "3", true},
      {Ordering::Lt, R"(".5")", R"("1")", true},
      {Ordering::Lt, R"("5.")", R"("6")", true},
      {Ordering::Gt, R"("1e999")", "1e308", true},  // past the range: infinity
      {Ordering::Lt, R"("2E-3")", R"("0.01")", true},
      {Ordering::Lt, R"(" 1")", R"("2")", false},
      {Ordering::Lt, R"("1_000")", R"("2000")", false},
      {Ordering::Lt, R"("0x10")", R"("20")", false},
      {Ordering::Lt, R"("1e")", R"("2")", false},
      {Ordering::Lt, R"(".")", R"("2")", false},
      {Ordering::Lt, R"("")", R"("2")", false},
      {Ordering::Lt, "\"nan(1)\"", R"("2")", false},
      {Ordering::Lt, "true", R"("2")", false},
      {Ordering::Lt, R"("1")", "null", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.value) + " vs " + c.literal);
    EXPECT_EQ(decimal_cmp(c.ordering, parse_json(c.value), parse_json(c.literal)), c.holds);
  }
}

TEST(IpAddresses, Predicates) {
  struct Case {
    std::string_view text;
    bool v4, v6, loopback, multicast;
  };
  const Case cases[] = {
      {"10.1.2.3", true, false, false, false},
      {"127.10.0.1", true, false, true, false},
      {"239.255.255.250", true, false, false, true},
      {"224.0.0.1", true, false, false, true},
      {"240.0.0.1", true, false, false, false},
      {"::1", false, true, true, false},
      {"ff02::1", false, true, false, true},
      {"2001:db8::5", false, true, false, false},
      {"::ffff:127.0.0.1", false, true, false, false},
      {"01.2.3.4", false, false, false, false},
      {"256.1.1.1", false, false, false, false},
      {"1.2.3", false, false, false, false},
      {"1.2.3.4 ", false, false, false, false},
      {"fe80::1%eth0", false, false, false, false},
      {"[::1]", false, false, false, false},
      {"1:2:3:4:5:6:7:8:9", false, false, false, false},
      {"12345::", false, false, false, false},
      {std::string_view("1.2.3.4\0x", 9), false, false, false, false},
      {"", false, false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(is_ipv4(c.text), c.v4);
    EXPECT_EQ(is_ipv6(c.text), c.v6);
    EXPECT_EQ(is_loopback(c.text), c.loopback);
    EXPECT_EQ(is_multicast(c.text), c.multicast);
  }
}

TEST(IpAddresses, InRange) {
  struct Case {
    std::string_view address;
    std::string_view range;
    bool inside;
  };
  const Case cases[] = {
      {"10.1.2.3", "10.0.0.0/8", true},
      {"11.1.2.3", "10.0.0.0/8", false},
      {"10.1.2.3", "10.0.0.0/33", false},
      {"10.1.2.3", "0.0.0.0/0", true},
      {"::1", "0.0.0.0/0", false},
      {"10.1.2.3", "::/0", false},
      {"::ffff:10.1.2.3", "10.0.0.0/8", false},  // mapped forms stay IPv6
      {"2001:db8::5", "2001:db8::/32", true},
      {"2001:db9::5", "2001:db8::/32", false},
      {"2001:db8::5", "2001:db8::/129", false},
      {"2001:db8::5", "2001:db8::5/128", true},
      {"10.1.2.3", "10.0.0.0", false},
      {"10.1.2.3", "10.0.0.0/8/8", false},
      {"10.1.2.3", "10.0.0.0/", false},
      {"10.1.2.3", "10.0.0.0/-8", false},
      {"10.1.2.3", "10.0.0.0/+8", true},
      {"10.1.2.3", "10.1.2.255/24", true},  // host bits of the network ignored
      {"10.1.3.3", "10.1.2.0/23", true},
      {"10.1.4.3", "10.1.2.0/23", false},
      {"10.1.2.3", "10.1.2.3/32", true},
      {"10.1.2.4", "10.1.2.3/32", false},
      {"10.1.2.3", "10.0.0.0/4294967304", false},  // past 32 bits, not wrapped to 8
      {"not an ip", "10.0.0.0/8", false},
      {"10.1.2.3", "nope/8", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.address) + " in " + std::string(c.range));
    EXPECT_EQ(ip_in_range(c.address, c.range), c.inside);
  }
}

}  // namespace
}  // namespace lirn
