// The declared types of the schema: the tables of its `mod` blocks and the
// type of a path under the guards.
#include "semantic_diagnostics/checks.hpp"

#include <algorithm>
#include <cctype>

namespace lirn::semantic_detail {

// Each byte goes through unsigned char before std::tolower, as that function requires a value
// representable as unsigned char.
std::string lowercase(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

// The kind key of a path head that names the principal or the resource.
std::optional<std::string> head_kind_key(const std::string& head) {
  // "principal" and "actor" share the key "actor", so guards on either head are stored and found
  // under one key.
  if (head == "principal" || head == "actor") return std::string("actor");
  if (head == "resource") return std::string("resource");
  return std::nullopt;
}


// Returns null when the path has no segments or when its first segment is not a field.
const std::string* first_field_name(const grammar::Path& path) {
  if (path.segments.empty()) return nullptr;
  const auto* field = std::get_if<grammar::PathSegment::Field>(&path.segments.front().node);
  return field ? &field->name : nullptr;
}

// The entity table already holds trait fields, merged by build_schema_tables. An abstract type is
// searched linearly, and the pointer returned points into the tables.
const TypeRef* find_field_type(const SchemaTables& tables, const std::string& type_name,
                               const std::string& field) {
  if (auto entity = tables.entity_fields.find(type_name); entity != tables.entity_fields.end()) {
    if (auto it = entity->second.find(field); it != entity->second.end()) return &it->second;
  }
  if (auto abstract_def = tables.abstracts.find(type_name); abstract_def != tables.abstracts.end()) {
    for (const auto& def : abstract_def->second) {
      if (def.name == field) return &def.type_ref;
    }
  }
  return nullptr;
}

}  // namespace lirn::semantic_detail

namespace lirn {

using namespace semantic_detail;

// ---- ResolvedType ----------------------------------------------------------

std::string ResolvedType::display_name() const {
  // Sets render recursively, so a set of sets of Long reads "Set<Set<Long>>".
  return std::visit(
      [](const auto& t) -> std::string {
        using T = std::decay_t<decltype(t)>;
        if constexpr (std::is_same_v<T, Entity> || std::is_same_v<T, Primitive>) {
          return t.name;
        } else if constexpr (std::is_same_v<T, Set>) {
          return "Set<" + t.element->display_name() + ">";
        } else {
          return "unknown";
        }
      },
      node);
}

// The variant indexes are compared first, so the std::get calls below cannot throw. Two Unknowns
// compare equal.
bool operator==(const ResolvedType& a, const ResolvedType& b) {
  // Sets nest only as deep as a declared type reference, which the parser bounds.
  if (a.node.index() != b.node.index()) return false;
  if (const auto* entity = std::get_if<ResolvedType::Entity>(&a.node)) {
    return entity->name == std::get<ResolvedType::Entity>(b.node).name;
  }
  if (const auto* primitive = std::get_if<ResolvedType::Primitive>(&a.node)) {
    return primitive->name == std::get<ResolvedType::Primitive>(b.node).name;
  }
  if (const auto* set = std::get_if<ResolvedType::Set>(&a.node)) {
    return *set->element == *std::get<ResolvedType::Set>(b.node).element;
  }
  return true;
}

ResolvedType type_ref_to_resolved(const TypeRef& reference) {
  if (const auto* named = std::get_if<TypeRef::Named>(&reference.node)) {
    const std::string lower = lowercase(named->name);
    // Primitive names match in any case, so "LONG" becomes Primitive "Long". Any other name
    // becomes an Entity under its name as written, whether or not the schema declares it.
    if (lower == "long") return {ResolvedType::Primitive{"Long"}};
    if (lower == "string") return {ResolvedType::Primitive{"String"}};
    if (lower == "boolean") return {ResolvedType::Primitive{"Boolean"}};
    return {ResolvedType::Entity{named->name}};
  }
  if (const auto* set = std::get_if<TypeRef::Set>(&reference.node)) {
    return {ResolvedType::Set{type_ref_to_resolved(*set->element)}};
  }
  return {ResolvedType::Unknown{}};
}

// ---- schema tables ---------------------------------------------------------

SchemaTables build_schema_tables(const Program& program) {
  SchemaTables tables;
  // Abstract types first, so a trait declared in a later block still counts.
  for (const auto& module : program.modules) {
    for (const auto& abstract_def : module.abstracts) tables.abstracts[abstract_def.name] = abstract_def.fields;
  }
  for (const auto& module : program.modules) {
    for (const auto& entity : module.entities) {
      // A duplicate entity name keeps its first kind here, but the assignment at the end of this
      // loop keeps the last one's fields.
      tables.entity_kinds.emplace(entity.name, entity.kind);
      std::map<std::string, TypeRef> fields;
      // Trait fields are merged after the entity's own fields and replace any of the same name.
      // For example, an own age: String with a trait's age: Long ends as Long. A trait that names
      // no known abstract is skipped.
      for (const auto& field : entity.fields) fields.insert_or_assign(field.name, field.type_ref);
      for (const auto& trait : entity.traits) {
        auto abstract_def = tables.abstracts.find(trait);
        if (abstract_def == tables.abstracts.end()) continue;
        for (const auto& field : abstract_def->second) fields.insert_or_assign(field.name, field.type_ref);
      }
      tables.entity_fields[entity.name] = std::move(fields);
    }
  }
  return tables;
}

// ---- paths -----------------------------------------------------------------

ResolvedType resolve_path_type(const grammar::Path& path, const TypeGuards& guards, const SchemaTables& tables) {
  const ResolvedType unknown{ResolvedType::Unknown{}};
  const auto key = head_kind_key(path.head.value);
  if (!key || path.segments.empty()) return unknown;
  auto guard = guards.find(*key);
  if (guard == guards.end()) return unknown;
  // The guard's type name is where the walk starts. For example, with actor guarded as User,
  // principal.manager.age reads User.manager as Entity Manager and then Manager.age as Long.
  std::string current = guard->second;
  for (std::size_t i = 0; i < path.segments.size(); ++i) {
    const auto* field = std::get_if<grammar::PathSegment::Field>(&path.segments[i].node);
    // A non-field segment or a missing field ends the walk as Unknown.
    if (!field) return unknown;
    const TypeRef* reference = find_field_type(tables, current, field->name);
    if (!reference) return unknown;
    ResolvedType resolved = type_ref_to_resolved(*reference);
    if (i + 1 == path.segments.size()) return resolved;
    const auto* entity = std::get_if<ResolvedType::Entity>(&resolved.node);
    // Only an entity can be read further; a primitive or Set in the middle of the path gives
    // Unknown.
    if (!entity) return unknown;
    current = entity->name;
  }
  return unknown;
}

}  // namespace lirn
