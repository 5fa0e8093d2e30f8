/*
 * Tests Path parsing from dotted text, conversion from the syntax tree, and resolution against one
 * fixed request document, with and without variable bindings. Resolution returns a pointer into
 * the request or to a bound value, or null as soon as a step is absent. So most cases compare by
 * JSON equality, and one checks the exact address.
 */
#include "lirn/semantics/path.hpp"
#include "lirn/syntax/json/text.hpp"

#include <gtest/gtest.h>

#include <string>

#include "lirn/syntax/json/equality.hpp"

namespace lirn {
namespace {

using Seg = PathSegment;

TEST(Path, Parse) {
  struct Case {
    std::string_view text;
    std::vector<Seg> segments;
  };
  // Dots separate segments and empty segments are dropped. A segment of digits with an optional
  // plus becomes an index when it fits in 64 bits, otherwise it stays a field. A single trailing
  // [n] splits off an index and leaves the text before it as a field, which is empty for "[3]".
  // Any other bracket form keeps the whole segment as one field name.
  const Case cases[] = {
      {"", {}},
      {"principal.role", {{Seg::Field{"principal"}}, {Seg::Field{"role"}}}},
      {".a..b.", {{Seg::Field{"a"}}, {Seg::Field{"b"}}}},
      {"items.0", {{Seg::Field{"items"}}, {Seg::Index{0}}}},
      {"items[0]", {{Seg::Field{"items"}}, {Seg::Index{0}}}},
      {"items[+12]", {{Seg::Field{"items"}}, {Seg::Index{12}}}},
      {"[3]", {{Seg::Field{""}}, {Seg::Index{3}}}},
      {"a[1][2]", {{Seg::Field{"a[1][2]"}}}},
      {"a[x]", {{Seg::Field{"a[x]"}}}},
      {"a[-1]", {{Seg::Field{"a[-1]"}}}},
      {"a[]", {{Seg::Field{"a[]"}}}},
      {"a.+", {{Seg::Field{"a"}}, {Seg::Field{"+"}}}},
      {"a.-1", {{Seg::Field{"a"}}, {Seg::Field{"-1"}}}},
      {"a.+7", {{Seg::Field{"a"}}, {Seg::Index{7}}}},
      {"a. 1", {{Seg::Field{"a"}}, {Seg::Field{" 1"}}}},
      {"a.18446744073709551615", {{Seg::Field{"a"}}, {Seg::Index{18446744073709551615u}}}},
      {"a.18446744073709551616", {{Seg::Field{"a"}}, {Seg::Field{"18446744073709551616"}}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Path::parse(c.text).segments, c.segments);
  }
}

TEST(Path, FromAstCopiesSegments) {
  PathAst ast{{{PathSegmentAst::Field{"r"}}, {PathSegmentAst::Index{2}}, {PathSegmentAst::Variable{"x"}}}};
  const std::vector<Seg> expected{{Seg::Field{"r"}}, {Seg::Index{2}}, {Seg::Variable{"x"}}};
  EXPECT_EQ(Path::from_ast(ast).segments, expected);
}

// "role" is a string, so members under it are absent. "nothing" is a present null. Both the root
// and "resource" have an "x", so the binding cases below can show which one a bound variable
// hides.
const Json kRequest = parse_json(R"({
  "principal": {"id": "alice", "department": "eng", "slot": 1},
  "resource": {"tags": ["a", "b", "c"], "owners": {"alice": 1, "eng": 2}, "list": [10, 20, 30], "x": "res"},
  "nothing": null,
  "x": {"id": "top"},
  "role": "str"
})");

Path path_of(std::vector<Seg> segments) { return Path{std::move(segments)}; }

TEST(Path, ResolveWithoutBindings) {
  struct Case {
    Path path;
    const char* expected;  // JSON text, or nullptr for absent
  };
  // An in-bounds array index resolves. A field or index into a non-container, an index into an
  // object, or an unbound variable gives null. A variable named "@path:" plus text resolves that
  // text as a path first, and its string result keys the next step: principal.department is "eng",
  // so owners.eng gives 2.
  const Case cases[] = {
      {Path::parse(""), nullptr},  // checked separately: the root
      {Path::parse("principal.id"), R"("alice")"},
      {Path::parse("role.length"), nullptr},     // member of a string
      {Path::parse("nothing"), "null"},          // present, null
      {Path::parse("nothing.x"), nullptr},
      {Path::parse("resource.tags[2]"), R"("c")"},
      {Path::parse("resource.tags.1"), R"("b")"},
      {Path::parse("resource.tags[5]"), nullptr},
      {Path::parse("resource.owners.0"), nullptr},  // index into an object
      {path_of({{Seg::Field{"resource"}}, {Seg::Variable{"x"}}}), nullptr},  // unbound variable
      {path_of({{Seg::Field{"resource"}}, {Seg::Field{"owners"}}, {Seg::Variable{"@path:principal.department"}}}), "2"},
  };
  EXPECT_EQ(Path::parse("").resolve(kRequest), &kRequest);
  // Starts at 1 because the empty path yields the request itself, which is checked by address just
  // above rather than by value.
  for (std::size_t i = 1; i < std::size(cases); ++i) {
    const auto& c = cases[i];
    SCOPED_TRACE(c.path.debug_text());
    const Json* found = c.path.resolve(kRequest);
    if (c.expected == nullptr) {
      EXPECT_EQ(found, nullptr);
    } else {
      ASSERT_NE(found, nullptr);
      EXPECT_TRUE(json_equal(*found, parse_json(c.expected))) << json_text(*found);
    }
  }
}

TEST(Path, LookupBorrowsFromTheRequest) {
  // Comparing addresses shows resolve hands back a pointer into kRequest itself, so the result is
  // valid only while the request lives.
  EXPECT_EQ(Path::parse("resource.tags[1]").resolve(kRequest), &kRequest["resource"]["tags"][1]);
}

TEST(Path, ResolveWithBindings) {
  const Json bound_object = parse_json(R"({"id": 7})");
  const Json alice = "alice";
  const Json two = parse_json("2");
  const Json minus = -1;
  const Json fraction = 1.0;
  const Json yes = true;
  struct Case {
    Path path;
    Bindings bindings;
    const char* expected;
  };
  // A bound variable steps by its value's kind: a string keys an object member, and a whole
  // non-negative number indexes an array, so 2 picks 30. -1, 1.0, a boolean, a number applied to
  // an object, or a name with no binding give null.
  const Case cases[] = {
      // The binding hides the request's own "x", but only as first segment.
      {Path::parse("x.id"), {{"x", &bound_object}}, "7"},
      {Path::parse("resource.x"), {{"x", &bound_object}}, R"("res")"},
      {Path::parse("x.id"), {}, R"("top")"},
      {path_of({{Seg::Field{"resource"}}, {Seg::Field{"owners"}}, {Seg::Variable{"x"}}}), {{"x", &alice}}, "1"},
      {path_of({{Seg::Field{"resource"}}, {Seg::Field{"list"}}, {Seg::Variable{"x"}}}), {{"x", &two}}, "30"},
      {path_of({{Seg::Field{"resource"}}, {Seg::Field{"list"}}, {Seg::Variable{"x"}}}), {{"x", &minus}}, nullptr},
      {path_of({{Seg::Field{"resource"}}, {Seg::Field{"list"}}, {Seg::Variable{"x"}}}), {{"x", &fraction}}, nullptr},
      {path_of({{Seg::Field{"resource"}}, {Seg::Field{"owners"}}, {Seg::Variable{"x"}}}), {{"x", &yes}}, nullptr},
      {path_of({{Seg::Field{"resource"}}, {Seg::Field{"owners"}}, {Seg::Variable{"x"}}}), {{"x", &two}}, nullptr},
      {path_of({{Seg::Field{"resource"}}, {Seg::Field{"owners"}}, {Seg::Variable{"y"}}}), {{"x", &alice}}, nullptr},
      // An embedded path is resolved from the root, with the bindings visible.
      {path_of({{Seg::Field{"resource"}}, {Seg::Field{"list"}}, {Seg::Variable{"@path:principal.slot"}}}), {}, "20"},
      {path_of({{Seg::Field{"resource"}}, {Seg::Field{"owners"}}, {Seg::Variable{"@path:x"}}}), {{"x", &alice}}, "1"},
      {path_of({{Seg::Field{"resource"}}, {Seg::Field{"owners"}}, {Seg::Variable{"@path:missing"}}}), {}, nullptr},
      {path_of({{Seg::Field{"resource"}}, {Seg::Field{"owners"}}, {Seg::Variable{"@path"}}}), {}, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path.debug_text());
    const Json* found = c.path.resolve_with_bindings(kRequest, c.bindings);
    if (c.expected == nullptr) {
      EXPECT_EQ(found, nullptr);
    } else {
      ASSERT_NE(found, nullptr);
      EXPECT_TRUE(json_equal(*found, parse_json(c.expected))) << json_text(*found);
    }
  }
}

}  // namespace
}  // namespace lirn
