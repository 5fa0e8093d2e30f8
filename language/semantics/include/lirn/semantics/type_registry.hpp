// Declared types as value shapes for `is` checks: each entity and abstract
// type of the `mod` blocks becomes a TypeShape (hashed required field names
// with kind tags, a 128-bit Bloom filter of the names, and the shapes of
// fields typed with earlier declared types); a request value is fingerprinted
// the same way and compared with conforms_to. Shapes are immutable once
// built; nested shapes are shared read-only between copies. Thread-safe.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "lirn/syntax/ast.hpp"
#include "lirn/syntax/schema.hpp"

namespace lirn {

// The kind of a field, by declared type name or by JSON kind.
enum class TypeTag : std::uint8_t {
  String = 1,  // String, Decimal, DateTime, Duration, Ip (and lower-case forms) / string
  Long = 2,    // Long, long, Int, int / number
  Bool = 3,    // Boolean, boolean, bool / boolean
  Set = 4,     // any set type / array
  Record = 5,  // any other name, record types / object
  Null = 6,    // an empty union / null
};

TypeTag type_tag_from_type_ref(const TypeRef& type_ref);

// SipHash-1-3 with an all-zero key over the name's bytes followed by 0xFF.
std::uint64_t hash_field_name(std::string_view name);

// Nested shapes deeper than this are not recorded, on either side: a declared
// field whose type's shape would nest deeper is checked only for being an
// object, and values are fingerprinted down to this depth. Keeps every walk
// over shapes and values shallow.
inline constexpr int kMaxShapeDepth = 128;

struct TypeShape {
  using Field = std::pair<std::uint64_t, TypeTag>;  // (name hash, tag)
  using Nested = std::pair<std::uint64_t, std::shared_ptr<const TypeShape>>;

  std::array<std::uint32_t, 4> bloom{};  // bit h mod 128 for each field name hash h
  std::vector<Field> fields;             // sorted, no duplicates once finished
  std::vector<Nested> nested;            // ascending by hash, hashes unique; never empty shapes
  int depth = 0;                         // levels of nested shapes below this one

  void set_name_bit(std::uint64_t hash);
  // Records the field; stores `nested_shape` under the name's hash (replacing
  // an earlier one) when it has fields and stays within kMaxShapeDepth.
  void add_field_with_shape(std::string_view name, TypeTag tag, const TypeShape& nested_shape);
  void put_nested(std::uint64_t hash, std::shared_ptr<const TypeShape> shape);
  const TypeShape* find_nested(std::uint64_t hash) const;
  // Sorts `fields` by (hash, tag) and removes adjacent duplicates.
  void finish();

  friend bool operator==(const TypeShape& a, const TypeShape& b);
};

// The shape of a JSON value: empty for anything but an object; for an object
// one field per member with its JSON kind, nested shapes for object members.
TypeShape fingerprint_value_recursive(const Json& value);

// True when every expected name bit and (hash, tag) pair is in the value's
// shape and every expected nested shape is matched by a conforming one.
bool conforms_to(const TypeShape& value_shape, const TypeShape& expected);

struct TypeRegistry {
  // Bare names, and "module:Name" for types of a named `mod` block.
  std::map<std::string, TypeShape, std::less<>> types;

  static TypeRegistry from_modules(const std::vector<ModuleDef>& modules);

  // Adds a required field to a shape under construction; a field typed with
  // an already registered type carries that type's shape.
  void add_typed_field(TypeShape& shape, std::string_view name, const TypeRef& type_ref) const;

  const TypeShape* find(std::string_view name) const;
};

}  // namespace lirn
