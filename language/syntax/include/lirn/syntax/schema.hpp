// Schema declarations of a Lirn file: `mod` blocks with their entity,
// abstract and action declarations, and named `assert` conditions. Plain
// owning values, deep-copyable; built by the parser and only read afterwards.
#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "lirn/syntax/ast.hpp"
#include "lirn/util/box.hpp"

namespace lirn {

struct FieldDef;

struct TypeRef {
  struct Named {
    std::string name;  // `null` is stored as "null"
  };
  struct Set {
    Box<TypeRef> element;
  };
  struct Record {
    std::vector<FieldDef> fields;
  };
  struct Union {
    std::vector<TypeRef> members;  // first may be any TypeRef, later ones are Named
  };
  std::variant<Named, Set, Record, Union> node;
};

struct FieldDef {
  std::string name;
  bool optional = false;  // written `name?`
  TypeRef type_ref;
};

enum class SchemaEntityKind { Actor, Resource };

struct EntityDef {
  SchemaEntityKind kind = SchemaEntityKind::Actor;
  std::string name;
  std::vector<std::string> parents;  // the type after `in` (zero or one)
  std::vector<std::string> traits;   // the abstract type after `is` (zero or one)
  std::vector<FieldDef> fields;
};

struct AbstractDef {
  std::string name;
  std::vector<FieldDef> fields;
};

struct ActionAppliesTo {
  std::vector<std::string> actors;     // every `actor` clause, concatenated
  std::vector<std::string> resources;  // every `resource` clause, concatenated
  std::optional<std::vector<FieldDef>> context;  // the last `context { … }` clause
};

struct ActionDef {
  std::string name;  // never empty
  std::optional<ActionAppliesTo> applies_to;
};

struct ModuleDef {
  std::optional<std::string> name;
  std::vector<EntityDef> entities;  // source order within each kind
  std::vector<ActionDef> actions;
  std::vector<AbstractDef> abstracts;
};

struct AssertDef {
  std::string name;
  std::vector<std::string> type_params;  // names in `<T, U>`; empty when absent
  ExprAst body;
};

}  // namespace lirn
