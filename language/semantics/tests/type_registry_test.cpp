/*
 * Tests the type registry. It covers field-name hashing against fixed values and the mapping of
 * declared type references to coarse type tags. It also covers building shapes from module
 * declarations and checking value fingerprints against them. Registries come from
 * TypeRegistry::from_modules and are looked up by bare or module-qualified name. Values go through
 * fingerprint_value_recursive before conforms_to compares them with a shape. Further cases cover
 * declaration order, redeclaration, shared nested shapes and the depth bound kMaxShapeDepth.
 */
#include "lirn/semantics/type_registry.hpp"
#include "lirn/syntax/json/text.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace lirn {
namespace {

// Expected values computed with an independent SipHash-1-3 written from the
// reference definition (zero key), itself checked against the published
// SipHash-2-4 test vector.
TEST(HashFieldName, KnownVectors) {
  struct Case {
    std::string_view name;
    std::uint64_t hash;
  };
  // The expected values are fixed constants, so any change to the hash function or its padding
  // fails this table.
  const Case cases[] = {
      {"", 0x30406ea523c53defULL},
      {"id", 0x5fbb623dbb0d1dfaULL},
      {"age", 0xa5bd8cdf50ed7b95ULL},
      {"name", 0x313907108b3ca7c0ULL},
      {"exactly", 0x28417ff4a0dca6cfULL},     // with 0xFF fills exactly one word
      {"department", 0x6834294f3227ff20ULL},  // spans two words
      {"caf\xc3\xa9", 0x9c8f631fc2985f3fULL},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(hash_field_name(c.name), c.hash);
  }
}

TypeRef named(std::string name) { return TypeRef{TypeRef::Named{std::move(name)}}; }
TypeRef set_of(TypeRef element) { return TypeRef{TypeRef::Set{std::move(element)}}; }
TypeRef union_of(std::vector<TypeRef> members) { return TypeRef{TypeRef::Union{std::move(members)}}; }
// FieldDef's order is name, optional flag, type, while this helper takes the type before the
// optional flag.
FieldDef field(std::string name, TypeRef type, bool optional = false) { return FieldDef{std::move(name), optional, std::move(type)}; }
// The trait names listed here refer to abstracts; the User cases show an abstract's fields become
// required fields of the entity.
EntityDef entity(std::string name, std::vector<FieldDef> fields, std::vector<std::string> traits = {}) {
  return EntityDef{SchemaEntityKind::Resource, std::move(name), {}, std::move(traits), std::move(fields)};
}

TEST(TypeTag, FromTypeRef) {
  struct Case {
    std::string label;
    TypeRef type;
    TypeTag tag;
  };
  // Names map case-sensitively: bool and boolean are Bool but Bool is Record, and int and Long are
  // Long but Integer is Record. A union takes the tag of its first member, so String | null is
  // String but null | String is Record. An empty union is Null, and it is skipped when it leads a
  // union.
  const Case cases[] = {
      {"String", named("String"), TypeTag::String},
      {"ip", named("ip"), TypeTag::String},
      {"DateTime", named("DateTime"), TypeTag::String},
      {"int", named("int"), TypeTag::Long},
      {"Long", named("Long"), TypeTag::Long},
      {"bool", named("bool"), TypeTag::Bool},
      {"boolean", named("boolean"), TypeTag::Bool},
      {"Bool", named("Bool"), TypeTag::Record},
      {"Integer", named("Integer"), TypeTag::Record},
      {"null", named("null"), TypeTag::Record},
      {"Set<String>", set_of(named("String")), TypeTag::Set},
      {"record", TypeRef{TypeRef::Record{}}, TypeTag::Record},
      {"String | null", union_of({named("String"), named("null")}), TypeTag::String},
      {"null | String", union_of({named("null"), named("String")}), TypeTag::Record},
      {"empty union", union_of({}), TypeTag::Null},
      {"(empty) | Long", union_of({union_of({}), named("Long")}), TypeTag::Long},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(type_tag_from_type_ref(c.type), c.tag);
  }
}

// An unknown type name records a test failure and returns false, so a misspelt type fails the case
// instead of passing as a non-conforming value.
bool conforms(const TypeRegistry& registry, std::string_view type, const char* json) {
  const TypeShape* shape = registry.find(type);
  EXPECT_NE(shape, nullptr) << type;
  return shape != nullptr && conforms_to(fingerprint_value_recursive(parse_json(json)), *shape);
}

TEST(TypeRegistry, RequiredFieldsAndKinds) {
  ModuleDef module;
  module.name = "auth";
  module.abstracts.push_back(AbstractDef{"Named", {field("name", named("String"))}});
  module.entities.push_back(entity("User", {field("age", named("Long")), field("nick", named("String"), true)}, {"Named"}));
  module.entities.push_back(entity("Loose", {field("x", named("String"), true)}));
  module.entities.push_back(entity("Tagged", {field("tags", set_of(named("Long"))), field("on", named("bool"))}));
  const auto registry = TypeRegistry::from_modules({module});

  struct Case {
    std::string_view type;
    const char* value;
    bool conforms;
  };
  // A type is found by its bare name or as module:name. Extra fields are ignored, and a required
  // String field rejects a number or null.
  const Case cases[] = {
      {"User", R"({"name": "a", "age": 3, "x": true})", true},
      {"auth:User", R"({"name": "a", "age": 3})", true},
      {"User", R"({"name": "a"})", false},
      {"User", R"({"age": 3})", false},  // the abstract's field is required too
      {"User", R"({"name": "a", "age": "3"})", false},
      {"User", R"({"name": null, "age": 3})", false},
      {"User", R"({"name": "a", "age": 3.5})", true},  // any number is a Long
      {"User", R"("a")", false},
      {"User", R"({"name": "a", "age": 3, "nick": 4})", true},  // optional fields are not checked
      {"Named", R"({"name": "b"})", true},
      {"auth:Named", R"({"name": 1})", false},
      {"Loose", "5", true},  // an empty shape accepts anything
      {"Loose", "{}", true},
      {"Tagged", R"({"tags": ["x"], "on": false})", true},  // set elements are not checked
      {"Tagged", R"({"tags": {}, "on": false})", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " " + c.value);
    EXPECT_EQ(conforms(registry, c.type, c.value), c.conforms);
  }
  EXPECT_EQ(registry.find("Missing"), nullptr);
}

TEST(TypeRegistry, FieldsOfDeclaredTypesNestOnlyWhenDeclaredEarlier) {
  ModuleDef module;
  module.entities.push_back(entity("Team", {field("lead", named("Person"))}));  // Person comes later
  module.entities.push_back(entity("Person", {field("id", named("String"))}));
  module.entities.push_back(entity("Doc", {field("owner", named("Person"))}));
  const auto registry = TypeRegistry::from_modules({module});

  struct Case {
    std::string_view type;
    const char* value;
    bool conforms;
  };
  // Person's shape exists when Doc is built, so Doc's owner is checked field by field. Team was
  // built before Person was registered, so its lead is only required to be an object.
  const Case cases[] = {
      {"Doc", R"({"owner": {"id": "a"}})", true},
      {"Doc", R"({"owner": {"id": 1}})", false},
      {"Doc", R"({"owner": {}})", false},
      {"Doc", R"({"owner": "a"})", false},
      {"Team", R"({"lead": {}})", true},  // only checked for being an object
      {"Team", R"({"lead": {"id": 1}})", true},
      {"Team", R"({"lead": []})", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " " + c.value);
    EXPECT_EQ(conforms(registry, c.type, c.value), c.conforms);
  }
}

TEST(TypeRegistry, LaterDeclarationReplacesEarlier) {
  ModuleDef first;
  first.entities.push_back(entity("T", {field("a", named("String"))}));
  ModuleDef second;
  second.entities.push_back(entity("T", {field("b", named("String"))}));
  // Both modules declare T; the registry keeps the second, so only field b is required.
  const auto registry = TypeRegistry::from_modules({first, second});
  EXPECT_TRUE(conforms(registry, "T", R"({"b": "x"})"));
  EXPECT_FALSE(conforms(registry, "T", R"({"a": "x"})"));
}

// Each type has two fields of the previous type: copied shapes would double
// at every level; shared nested shapes keep the registry and the check small.
TEST(TypeRegistry, SharedNestedShapesStayLinear) {
  ModuleDef module;
  module.entities.push_back(entity("T0", {field("v", named("String"))}));
  // T1 through T60 each hold fields l and r of the previous type, so a copied T60 shape would have
  // about 2^60 leaves.
  for (int i = 1; i <= 60; ++i) {
    const auto previous = "T" + std::to_string(i - 1);
    module.entities.push_back(entity("T" + std::to_string(i), {field("l", named(previous)), field("r", named(previous))}));
  }
  const auto start = std::chrono::steady_clock::now();
  const auto registry = TypeRegistry::from_modules({module});
  // r is {} while T59 requires l and r, so the check must fail.
  EXPECT_FALSE(conforms(registry, "T60", R"({"l": {"l": {}}, "r": {}})"));
  EXPECT_TRUE(conforms(registry, "T1", R"({"l": {"v": "a"}, "r": {"v": "b"}})"));
  // Building the registry and both checks must finish within one second.
  EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count(), 1000);
}

TEST(TypeRegistry, DeepValuesAndDeepDeclarationsStayBounded) {
  // A value nested far deeper than any shape is fingerprinted without
  // exhausting the stack.
  constexpr int kDepth = 100000;
  std::string text;
  for (int i = 0; i < kDepth; ++i) text += R"({"a":)";
  text += "1";
  text.append(kDepth, '}');
  const Json deep = parse_json(text);
  // Fingerprinting a value 100000 levels deep must produce a shape whose recorded depth stays
  // within kMaxShapeDepth.
  const TypeShape shape = fingerprint_value_recursive(deep);
  EXPECT_LE(shape.depth, kMaxShapeDepth);

  // A chain of declared types deeper than the bound: the deepest levels are
  // only checked for being objects.
  ModuleDef module;
  module.entities.push_back(entity("C0", {field("leaf", named("Long"))}));
  // Builds C1 up to C(kMaxShapeDepth+20), each with field a of the previous type, so the chain
  // runs 20 levels past the bound.
  for (int i = 1; i <= kMaxShapeDepth + 20; ++i) {
    module.entities.push_back(entity("C" + std::to_string(i), {field("a", named("C" + std::to_string(i - 1)))}));
  }
  const auto registry = TypeRegistry::from_modules({module});
  const auto* chain = registry.find("C" + std::to_string(kMaxShapeDepth + 20));
  ASSERT_NE(chain, nullptr);
  EXPECT_LE(chain->depth, kMaxShapeDepth);
  // The 100000-deep value passes, because levels past the bound are only required to be objects.
  EXPECT_TRUE(conforms_to(shape, *chain));
  // Too shallow: the second a holds the number 1 where the chain's shape still expects an object.
  EXPECT_FALSE(conforms_to(fingerprint_value_recursive(parse_json(R"({"a": {"a": 1}})")), *chain));
}

}  // namespace
}  // namespace lirn
