// Typed records of the generated Cedar schema grammar (`Schema`), one per
// grammar rule, and the grammar parse that fills them and collects syntax
// errors. Leaf texts are the tokens exactly as written: a quoted name keeps
// its quotes and escapes, a path keeps its `::`; names that diagnostics and
// the outline point at carry their place. Pure functions over plain values,
// thread-safe.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "lirn/syntax/grammar/extract.hpp"

extern "C" const TSLanguage* tree_sitter_cedarschema(void);

namespace lirn::cedar_schema_grammar {

using grammar::Located;
using grammar::Owned;
using grammar::SourceSpan;

struct FieldDecl;

// `@doc("text")`: key as written, value the string token as written.
struct Annotation {
  std::string key;
  std::optional<std::string> value;
};

struct TypePathSegment {
  std::string name;
};

// `A::B::C`: head `A`, tail `B`, `C`.
struct TypePath {
  std::string head;
  std::vector<TypePathSegment> tail;
  SourceSpan span;
};

struct RecordType {
  std::vector<FieldDecl> fields;
};

struct TypeExpr {
  struct SetType {
    Owned<TypeExpr> element;
  };
  struct Named {
    TypePath path;
  };
  struct Record {
    RecordType record;
  };
  std::variant<SetType, Named, Record> node;
};

struct FieldDecl {
  std::vector<Annotation> annotations;
  std::string name;
  bool optional = false;  // written with `?`
  TypeExpr ty;
};

struct TypeAliasDecl {
  std::vector<Annotation> annotations;
  Located<std::string> name;
  TypeExpr ty;
  SourceSpan span;  // the whole declaration
};

struct ExtraName {
  Located<std::string> name;
};

struct EntityParents {
  struct Single {
    TypePath path;
  };
  struct List {
    std::vector<TypePath> types;
  };
  std::variant<Single, List> node;
};

// `enum ["a", "b"]`: the string tokens as written.
struct EntityEnum {
  std::vector<std::string> values;
};

struct EntityTags {
  TypeExpr ty;
};

struct EntityDecl {
  std::vector<Annotation> annotations;
  Located<std::string> name;
  std::vector<ExtraName> extra_names;
  std::optional<EntityEnum> enumeration;
  std::optional<EntityParents> parents;
  std::optional<RecordType> body;
  std::optional<EntityTags> tags;
  SourceSpan span;  // the whole declaration
};

struct ExtraActionName {
  Located<std::string> name;
};

// `Action::"x"`, `N::Action::"x"`, `"x"` or `x`, as written.
struct ActionRef {
  Located<std::string> name;
};

struct ActionParents {
  struct Single {
    ActionRef ref;
  };
  struct List {
    std::vector<ActionRef> refs;
  };
  std::variant<Single, List> node;
};

struct EntityTypes {
  struct Single {
    TypePath path;
  };
  struct List {
    std::vector<TypePath> types;
  };
  std::variant<Single, List> node;
};

struct AppliesToDecl {
  struct Principal {
    EntityTypes types;
  };
  struct Resource {
    EntityTypes types;
  };
  struct Context {
    TypeExpr ty;
  };
  std::variant<Principal, Resource, Context> node;
};

struct AppliesTo {
  std::vector<AppliesToDecl> decls;
};

struct ActionDecl {
  std::vector<Annotation> annotations;
  Located<std::string> name;  // an identifier or a quoted name as written
  std::vector<ExtraActionName> extra_names;
  std::optional<ActionParents> parents;
  std::optional<AppliesTo> applies_to;
  SourceSpan span;  // the whole declaration
};

struct NamespaceInnerDecl {
  struct Entity {
    EntityDecl decl;
  };
  struct Action {
    ActionDecl decl;
  };
  struct TypeDecl {
    TypeAliasDecl decl;
  };
  std::variant<Entity, Action, TypeDecl> node;
};

struct NamespaceDecl {
  std::vector<Annotation> annotations;
  Located<std::string> path;
  std::vector<NamespaceInnerDecl> decls;
  SourceSpan span;  // the whole declaration
};

struct SchemaItem {
  struct Namespace {
    NamespaceDecl decl;
  };
  struct Entity {
    EntityDecl decl;
  };
  struct Action {
    ActionDecl decl;
  };
  struct TypeDecl {
    TypeAliasDecl decl;
  };
  std::variant<Namespace, Entity, Action, TypeDecl> node;
};

// The root record (grammar rule `source_file`).
struct Schema {
  std::vector<SchemaItem> items;
};

// Parses a whole Cedar schema text with the grammar. `value` is present when
// every record could be built; `errors` holds the syntax errors in tree order
// followed by any extraction error.
grammar::TypedParse<Schema> parse_schema(std::string_view text);
// The same from a tree already parsed from `text` (it stays the caller's).
grammar::TypedParse<Schema> extract_schema(std::string_view text, const TSTree* tree);

}  // namespace lirn::cedar_schema_grammar
