/*
 * Builds shapes that describe JSON objects and declared record types, and tests whether a value's
 * shape fits an expected one. `fingerprint` turns a request value into a TypeShape of hashed field
 * names with coarse type tags, a 128-bit bloom of those names, and nested shapes for object
 * members. `from_modules` turns declared abstracts and entities into shapes stored by name, so a
 * later type can reuse an earlier one as a trait or field type. `conforms_to` then checks bloom
 * bits, then sorted field containment, then nested shapes. Fields must be sorted and deduplicated
 * by `finish` before containment or equality is tested.
 */
#include "lirn/semantics/type_registry.hpp"

#include <algorithm>
#include <unordered_map>

namespace lirn {
namespace {

// Lookup is exact: both the capitalised and lower-case spellings listed here are scalars, and any
// other name becomes Record, user types included. Decimal, DateTime, Duration and Ip all count as
// String at the shape level.
TypeTag tag_of_name(std::string_view name) {
  static const std::unordered_map<std::string_view, TypeTag> kNames = {
      {"String", TypeTag::String},   {"string", TypeTag::String},    {"Decimal", TypeTag::String},
      {"decimal", TypeTag::String},  {"DateTime", TypeTag::String},  {"datetime", TypeTag::String},
      {"Duration", TypeTag::String}, {"duration", TypeTag::String},  {"Ip", TypeTag::String},
      {"ip", TypeTag::String},       {"Long", TypeTag::Long},        {"long", TypeTag::Long},
      {"Int", TypeTag::Long},        {"int", TypeTag::Long},         {"Boolean", TypeTag::Bool},
      {"boolean", TypeTag::Bool},    {"bool", TypeTag::Bool},
  };
  auto it = kNames.find(name);
  return it == kNames.end() ? TypeTag::Record : it->second;
}

// Every JSON number maps to Long, integer or float, so a field declared Long accepts 3.5 here.
// Objects, and any kind not listed, become Record.
TypeTag tag_of_json(const Json& value) {
  switch (value.type()) {
    case Json::value_t::string: return TypeTag::String;
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float: return TypeTag::Long;
    case Json::value_t::boolean: return TypeTag::Bool;
    case Json::value_t::array: return TypeTag::Set;
    case Json::value_t::null: return TypeTag::Null;
    default: return TypeTag::Record;
  }
}

// `budget` is how many levels of nested shapes may still be recorded below
// this value, so the walk never goes deeper than kMaxShapeDepth.
TypeShape fingerprint(const Json& value, int budget) {
  TypeShape shape;
  // A non-object gives an empty shape with a zero bloom, which conforms only to expected shapes
  // that have no bloom bits set.
  if (!value.is_object()) return shape;
  shape.fields.reserve(value.size());
  for (auto it = value.begin(); it != value.end(); ++it) {
    const Json& member = it.value();
    if (member.is_object()) {
      // Object members become Record fields. Their own shape is recorded only while budget
      // remains. Past that an empty shape is passed, and add_field_with_shape does not store empty
      // nested shapes.
      shape.add_field_with_shape(it.key(), TypeTag::Record, budget > 0 ? fingerprint(member, budget - 1) : TypeShape{});
    } else {
      // Scalars are added inline because there is no nested shape to attach. This mirrors the
      // plain path of add_field_with_shape.
      const auto hash = hash_field_name(it.key());
      shape.set_name_bit(hash);
      shape.fields.emplace_back(hash, tag_of_json(member));
    }
  }
  // fields_contained and operator== both rely on the sorted, duplicate-free order that this
  // leaves.
  shape.finish();
  return shape;
}

// Both vectors must be sorted. One forward pass skips `have` entries that are smaller than each
// wanted one, so the cost is linear. Entries are compared whole, so the same name with a different
// tag is a mismatch.
bool fields_contained(const std::vector<TypeShape::Field>& have, const std::vector<TypeShape::Field>& want) {
  auto h = have.begin();
  for (const auto& w : want) {
    while (h != have.end() && *h < w) ++h;
    // Because `want` is sorted too, once `h` has passed `w` it can never match a later wanted
    // entry.
    if (h == have.end() || *h != w) return false;
  }
  return true;
}

// Each type is stored under its bare name, and also under "module:name" when the module is named.
// A later type with the same bare name replaces the earlier bare entry.
void add_shape_to_registry(TypeRegistry& registry, const std::optional<std::string>& module,
                           const std::string& name, TypeShape shape) {
  shape.finish();
  // The qualified entry gets a copy, made before the move on the next line empties `shape`.
  if (module) registry.types.insert_or_assign(*module + ":" + name, shape);
  registry.types.insert_or_assign(name, std::move(shape));
}

// Required fields are appended to the shape that was passed in, which may already hold inherited
// fields. The result is not yet finished; add_shape_to_registry sorts it.
TypeShape shape_of_fields(const TypeRegistry& registry, TypeShape shape, const std::vector<FieldDef>& fields) {
  // Optional fields are neither required nor checked.
  for (const auto& field : fields) {
    if (!field.optional) registry.add_typed_field(shape, field.name, field.type_ref);
  }
  return shape;
}

}  // namespace

// tag_of_name never returns Null, and neither do the Set or Record forms. So Null comes back only
// from a union with no members, or whose members are all such unions. Otherwise the result is the
// first member's non-Null tag.
TypeTag type_tag_from_type_ref(const TypeRef& type_ref) {
  // Recursion only through unions written inside unions, whose nesting the
  // parser bounds.
  if (const auto* named = std::get_if<TypeRef::Named>(&type_ref.node)) return tag_of_name(named->name);
  if (std::holds_alternative<TypeRef::Set>(type_ref.node)) return TypeTag::Set;
  if (std::holds_alternative<TypeRef::Record>(type_ref.node)) return TypeTag::Record;
  for (const auto& member : std::get<TypeRef::Union>(type_ref.node).members) {
    const TypeTag tag = type_tag_from_type_ref(member);
    if (tag != TypeTag::Null) return tag;
  }
  return TypeTag::Null;
}

void TypeShape::set_name_bit(std::uint64_t hash) {
  // The bloom is four 32-bit words, 128 bits in all. For example, hash 200 gives bit 72, which is
  // bit 8 of word 2.
  const auto bit = hash % 128;
  bloom[bit / 32] |= std::uint32_t{1} << (bit % 32);
}

void TypeShape::add_field_with_shape(std::string_view name, TypeTag tag, const TypeShape& nested_shape) {
  const auto hash = hash_field_name(name);
  set_name_bit(hash);
  fields.emplace_back(hash, tag);
  // Empty nested shapes are not kept, and neither are shapes already kMaxShapeDepth deep. This
  // keeps `depth` bounded. The nested shape is copied into shared, immutable storage.
  if (!nested_shape.fields.empty() && nested_shape.depth < kMaxShapeDepth) {
    put_nested(hash, std::make_shared<const TypeShape>(nested_shape));
  }
}

void TypeShape::put_nested(std::uint64_t hash, std::shared_ptr<const TypeShape> shape) {
  // `nested` stays sorted by hash so find_nested can binary search it. A repeated hash replaces
  // the stored shape instead of adding a second entry.
  auto it = std::lower_bound(nested.begin(), nested.end(), hash,
                             [](const Nested& entry, std::uint64_t h) { return entry.first < h; });
  if (it != nested.end() && it->first == hash) {
    it->second = std::move(shape);
  } else {
    it = nested.emplace(it, hash, std::move(shape));
  }
  // `depth` only grows. Replacing a deep nested shape with a shallower one leaves it as it was.
  depth = std::max(depth, it->second->depth + 1);
}

const TypeShape* TypeShape::find_nested(std::uint64_t hash) const {
  auto it = std::lower_bound(nested.begin(), nested.end(), hash,
                             [](const Nested& entry, std::uint64_t h) { return entry.first < h; });
  return it != nested.end() && it->first == hash ? it->second.get() : nullptr;
}

void TypeShape::finish() {
  std::sort(fields.begin(), fields.end());
  // Only identical entries are merged. The same hash with two different tags keeps both entries,
  // and such a field then cannot match a value with one tag.
  fields.erase(std::unique(fields.begin(), fields.end()), fields.end());
}

bool operator==(const TypeShape& a, const TypeShape& b) {
  if (a.bloom != b.bloom || a.fields != b.fields || a.nested.size() != b.nested.size()) return false;
  for (std::size_t i = 0; i < a.nested.size(); ++i) {
    if (a.nested[i].first != b.nested[i].first) return false;
    // Shared pointers to the same shape are equal without a deep comparison. Content is compared
    // only when the pointers differ.
    if (a.nested[i].second != b.nested[i].second && !(*a.nested[i].second == *b.nested[i].second)) return false;
  }
  return true;
}

TypeShape fingerprint_value_recursive(const Json& value) { return fingerprint(value, kMaxShapeDepth); }

bool conforms_to(const TypeShape& value_shape, const TypeShape& expected) {
  // Recursion follows the expected shape's nesting, at most kMaxShapeDepth deep.
  for (std::size_t i = 0; i < 4; ++i) {
    // Cheap rejection comes first. Every bit set in the expected bloom must also be set in the
    // value's bloom.
    if ((value_shape.bloom[i] & expected.bloom[i]) != expected.bloom[i]) return false;
  }
  // A type whose only fields are optional, like `Any { note? String }`, has no fields and no bloom
  // bits, so any value conforms, even 5.
  if (expected.fields.empty()) return true;
  if (!fields_contained(value_shape.fields, expected.fields)) return false;
  // Each expected nested shape needs a value-side nested shape under the same name hash. A value
  // whose member was too deep to be recorded therefore fails here.
  for (const auto& [hash, nested] : expected.nested) {
    const TypeShape* value_nested = value_shape.find_nested(hash);
    if (value_nested == nullptr || !conforms_to(*value_nested, *nested)) return false;
  }
  return true;
}

// A registered named type becomes a Record field carrying the registered shape. A name that is not
// yet registered falls back to a plain Record field with no nested shape. That includes a type
// naming itself, such as `T { a T }`.
void TypeRegistry::add_typed_field(TypeShape& shape, std::string_view name, const TypeRef& type_ref) const {
  const TypeTag tag = type_tag_from_type_ref(type_ref);
  const auto* named = std::get_if<TypeRef::Named>(&type_ref.node);
  if (tag == TypeTag::Record && named != nullptr) {
    if (const TypeShape* registered = find(named->name)) {
      shape.add_field_with_shape(name, TypeTag::Record, *registered);
      return;
    }
  }
  const auto hash = hash_field_name(name);
  shape.set_name_bit(hash);
  shape.fields.emplace_back(hash, tag);
}

const TypeShape* TypeRegistry::find(std::string_view name) const {
  auto it = types.find(name);
  return it == types.end() ? nullptr : &it->second;
}

// Modules are processed in order, and a module's abstracts before its entities. So a trait or
// field type resolves only if it was declared earlier.
TypeRegistry TypeRegistry::from_modules(const std::vector<ModuleDef>& modules) {
  TypeRegistry registry;
  for (const auto& module : modules) {
    for (const auto& abstract : module.abstracts) {
      add_shape_to_registry(registry, module.name, abstract.name, shape_of_fields(registry, TypeShape{}, abstract.fields));
    }
    for (const auto& entity : module.entities) {
      TypeShape shape;
      for (const auto& trait : entity.traits) {
        const TypeShape* inherited = registry.find(trait);
        // A trait that is not yet registered is skipped without error.
        if (inherited == nullptr) continue;
        for (std::size_t i = 0; i < 4; ++i) shape.bloom[i] |= inherited->bloom[i];
        // Inherited fields are appended unsorted. The finish call in add_shape_to_registry sorts
        // them and merges any duplicates with the entity's own fields.
        shape.fields.insert(shape.fields.end(), inherited->fields.begin(), inherited->fields.end());
        for (const auto& [hash, nested] : inherited->nested) shape.put_nested(hash, nested);
      }
      add_shape_to_registry(registry, module.name, entity.name, shape_of_fields(registry, std::move(shape), entity.fields));
    }
  }
  return registry;
}

}  // namespace lirn
