/*
 * Tests json_equal on values from parse_json and from Json constructors. Integers never equal
 * floats, array order counts, and object keys are matched whatever their order. Each pair is
 * checked both ways, since equality must be symmetric. Further cases cover an integer stored
 * signed against one parsed unsigned, the helpers json_non_negative_integer and
 * json_number_as_double, and a comparison of 200000 nested arrays.
 */
#include "lirn/syntax/json/equality.hpp"
#include "lirn/syntax/json/text.hpp"

#include <gtest/gtest.h>

#include <string>

namespace lirn {
namespace {

TEST(JsonEqual, KindsAndNumbers) {
  struct Case {
    const char* a;
    const char* b;
    bool equal;
  };
  const Case cases[] = {
      {"null", "null", true},
      {"true", "true", true},
      {"true", "false", false},
      {"1", "1", true},
      {"1", "1.0", false},  // an integer never equals a float
      {"1.5", "1.5", true},
      {"-3", "-3", true},
      {"-3", "3", false},
      {"18446744073709551615", "18446744073709551615", true},
      {"18446744073709551615", "-1", false},
      {"0", "false", false},
      {"null", "0", false},
      {R"("a")", R"("a")", true},
      {R"("a")", R"("A")", false},
      {"[1, [2, 3]]", "[1, [2, 3]]", true},
      {"[1, 2]", "[2, 1]", false},
      {"[1]", "[1, 1]", false},
      {"[1]", "[1.0]", false},
      {R"({"a": 1, "b": [true]})", R"({"b": [true], "a": 1})", true},
      {R"({"a": 1})", R"({"a": 1, "b": 2})", false},
      {R"({"a": 1})", R"({"b": 1})", false},
      {R"({"a": {"x": 2}})", R"({"a": {"x": 2.0}})", false},
      {"{}", "[]", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
    const auto a = parse_json(c.a);
    const auto b = parse_json(c.b);
    EXPECT_EQ(json_equal(a, b), c.equal);
    EXPECT_EQ(json_equal(b, a), c.equal);
  }
}

// Values built in code hold small integers signed; parsed ones unsigned.
TEST(JsonEqual, SignedAndUnsignedStorageOfOneIntegerAreEqual) {
  EXPECT_TRUE(json_equal(Json(3), parse_json("3")));
  EXPECT_FALSE(json_equal(Json(3), Json(3.0)));
  EXPECT_EQ(json_non_negative_integer(Json(3)), 3u);
  EXPECT_EQ(json_non_negative_integer(Json(-3)), std::nullopt);
  EXPECT_EQ(json_non_negative_integer(Json(3.0)), std::nullopt);
  EXPECT_EQ(json_number_as_double(Json(-2)), -2.0);
  EXPECT_EQ(json_number_as_double(Json("2")), std::nullopt);
}

TEST(JsonEqual, DeepNestingDoesNotOverflowTheStack) {
  constexpr int kDepth = 200000;
  std::string text(kDepth, '[');
  text += "1";
  text.append(kDepth, ']');
  // Parsed twice: nlohmann's copy constructor itself recurses.
  const auto a = parse_json(text);
  EXPECT_TRUE(json_equal(a, parse_json(text)));
  // text[kDepth] is the byte just after the 200000 opening brackets, the 1, so writing 2 there
  // makes the trees differ only in the innermost element.
  text[kDepth] = '2';
  EXPECT_FALSE(json_equal(a, parse_json(text)));
}

}  // namespace
}  // namespace lirn
