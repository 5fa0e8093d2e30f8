// The Cedar schema grammar's record descriptions and its parse. Each record is
// described once (node kind, display name, fields); the shared engine of
// lirn/syntax/grammar/extract.hpp does the walking.
#include "lirn/cedar/cedar_schema_grammar.hpp"

namespace lirn::grammar {

using namespace lirn::cedar_schema_grammar;

#define SCHEMA_ENUM(T) \
  template <>          \
  struct Describe<T> { static constexpr auto desc = enumeration<T>(#T); }
#define SCHEMA_RECORD(T, ...) \
  template <>                 \
  struct Describe<T> { static constexpr auto desc = structure<T>(#T, #T __VA_OPT__(, ) __VA_ARGS__); }
#define SCHEMA_VARIANT(E, V, ...)                                                                     \
  template <>                                                                                         \
  struct Describe<E::V> {                                                                             \
    static constexpr auto desc = structure<E::V>(#E "_" #V, #E " :: " #V __VA_OPT__(, ) __VA_ARGS__); \
  }

SCHEMA_RECORD(Annotation, field("key", &Annotation::key), field("value", &Annotation::value));
SCHEMA_RECORD(TypePathSegment, field("name", &TypePathSegment::name));
SCHEMA_RECORD(TypePath, field("head", &TypePath::head), field("tail", &TypePath::tail));
SCHEMA_RECORD(RecordType, field("fields", &RecordType::fields));

SCHEMA_ENUM(TypeExpr);
SCHEMA_VARIANT(TypeExpr, SetType, field("2", &TypeExpr::SetType::element));
SCHEMA_VARIANT(TypeExpr, Named, field("0", &TypeExpr::Named::path));
SCHEMA_VARIANT(TypeExpr, Record, field("0", &TypeExpr::Record::record));

SCHEMA_RECORD(FieldDecl, field("annotations", &FieldDecl::annotations), field("name", &FieldDecl::name),
              field("optional", &FieldDecl::optional), field("ty", &FieldDecl::ty));
SCHEMA_RECORD(TypeAliasDecl, field("annotations", &TypeAliasDecl::annotations), field("name", &TypeAliasDecl::name),
              field("ty", &TypeAliasDecl::ty));
SCHEMA_RECORD(ExtraName, field("name", &ExtraName::name));

SCHEMA_ENUM(EntityParents);
SCHEMA_VARIANT(EntityParents, Single, field("1", &EntityParents::Single::path));
SCHEMA_VARIANT(EntityParents, List, field("2", &EntityParents::List::types));

SCHEMA_RECORD(EntityEnum, field("values", &EntityEnum::values));
SCHEMA_RECORD(EntityTags, field("ty", &EntityTags::ty));
SCHEMA_RECORD(EntityDecl, field("annotations", &EntityDecl::annotations), field("name", &EntityDecl::name),
              field("extra_names", &EntityDecl::extra_names), field("enum", &EntityDecl::enumeration),
              field("parents", &EntityDecl::parents), field("body", &EntityDecl::body),
              field("tags", &EntityDecl::tags));
SCHEMA_RECORD(ExtraActionName, field("name", &ExtraActionName::name));
SCHEMA_RECORD(ActionRef, field("name", &ActionRef::name));

SCHEMA_ENUM(ActionParents);
SCHEMA_VARIANT(ActionParents, Single, field("1", &ActionParents::Single::ref));
SCHEMA_VARIANT(ActionParents, List, field("2", &ActionParents::List::refs));

SCHEMA_ENUM(EntityTypes);
SCHEMA_VARIANT(EntityTypes, Single, field("0", &EntityTypes::Single::path));
SCHEMA_VARIANT(EntityTypes, List, field("1", &EntityTypes::List::types));

SCHEMA_ENUM(AppliesToDecl);
SCHEMA_VARIANT(AppliesToDecl, Principal, field("2", &AppliesToDecl::Principal::types));
SCHEMA_VARIANT(AppliesToDecl, Resource, field("2", &AppliesToDecl::Resource::types));
SCHEMA_VARIANT(AppliesToDecl, Context, field("2", &AppliesToDecl::Context::ty));

SCHEMA_RECORD(AppliesTo, field("decls", &AppliesTo::decls));
SCHEMA_RECORD(ActionDecl, field("annotations", &ActionDecl::annotations), field("name", &ActionDecl::name),
              field("extra_names", &ActionDecl::extra_names), field("parents", &ActionDecl::parents),
              field("applies_to", &ActionDecl::applies_to));

SCHEMA_ENUM(NamespaceInnerDecl);
SCHEMA_VARIANT(NamespaceInnerDecl, Entity, field("0", &NamespaceInnerDecl::Entity::decl));
SCHEMA_VARIANT(NamespaceInnerDecl, Action, field("0", &NamespaceInnerDecl::Action::decl));
SCHEMA_VARIANT(NamespaceInnerDecl, TypeDecl, field("0", &NamespaceInnerDecl::TypeDecl::decl));

SCHEMA_RECORD(NamespaceDecl, field("annotations", &NamespaceDecl::annotations), field("path", &NamespaceDecl::path),
              field("decls", &NamespaceDecl::decls));

SCHEMA_ENUM(SchemaItem);
SCHEMA_VARIANT(SchemaItem, Namespace, field("0", &SchemaItem::Namespace::decl));
SCHEMA_VARIANT(SchemaItem, Entity, field("0", &SchemaItem::Entity::decl));
SCHEMA_VARIANT(SchemaItem, Action, field("0", &SchemaItem::Action::decl));
SCHEMA_VARIANT(SchemaItem, TypeDecl, field("0", &SchemaItem::TypeDecl::decl));

template <>
struct Describe<Schema> {
  static constexpr auto desc = structure<Schema>("source_file", "Schema", field("items", &Schema::items));
};

#undef SCHEMA_ENUM
#undef SCHEMA_RECORD
#undef SCHEMA_VARIANT

}  // namespace lirn::grammar

namespace lirn::cedar_schema_grammar {

grammar::TypedParse<Schema> parse_schema(std::string_view text) {
  return grammar::parse_typed<Schema>(tree_sitter_cedarschema(), text);
}

grammar::TypedParse<Schema> extract_schema(std::string_view text, const TSTree* tree) {
  return grammar::extract_typed<Schema>(text, tree);
}

}  // namespace lirn::cedar_schema_grammar
