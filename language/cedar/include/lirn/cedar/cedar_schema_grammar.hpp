// Typed records of the generated Cedar schema grammar (`Schema`), one per
// grammar rule, and the grammar parse that fills them and collects syntax
// errors. Leaf texts are the tokens exactly as written: a quoted name keeps
// its quotes and escapes, a path keeps its `::`. Pure functions over plain
// values, thread-safe.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "lirn/syntax/grammar/extract.hpp"

extern "C" const TSLanguage* tree_sitter_cedarschema(void);

namespace lirn::cedar_schema_grammar {

using grammar::Owned;

struct FieldDecl;

struct TypePathSegment {
  std::string name;
};

// `A::B::C`: head `A`, tail `B`, `C`.
struct TypePath {
  std::string head;
  std::vector<TypePathSegment> tail;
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
  std::string name;
  bool optional = false;  // written with `?`
  TypeExpr ty;
};

struct TypeAliasDecl {
  std::string name;
  TypeExpr ty;
};

struct ExtraName {
  std::string name;
};

struct EntityParents {
  struct Single {
    std::string path;
  };
  struct List {
    std::vector<TypePath> types;
  };
  std::variant<Single, List> node;
};

struct EntityDecl {
  std::string name;
  std::vector<ExtraName> extra_names;
  std::optional<EntityParents> parents;
  std::optional<RecordType> body;
};

struct ExtraActionName {
  std::string name;
};

struct ActionRef {
  std::string name;
};

struct ActionParents {
  struct Single {
    std::string ref;
  };
  struct List {
    std::vector<ActionRef> refs;
  };
  std::variant<Single, List> node;
};

struct AppliesToDecl {
  struct Principal {
    TypeExpr ty;
    bool trailing_comma;  // value-initialised by the variant
  };
  struct Resource {
    TypeExpr ty;
    bool trailing_comma;  // value-initialised by the variant
  };
  struct Context {
    TypeExpr ty;
    bool trailing_comma;  // value-initialised by the variant
  };
  std::variant<Principal, Resource, Context> node;
};

struct AppliesTo {
  std::vector<AppliesToDecl> decls;
};

struct ActionDecl {
  std::string name;  // an identifier or a quoted name as written
  std::vector<ExtraActionName> extra_names;
  std::optional<ActionParents> parents;
  std::optional<AppliesTo> applies_to;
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
  std::string path;
  std::vector<NamespaceInnerDecl> decls;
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

}  // namespace lirn::cedar_schema_grammar
