// Typed records of the generated Lirn grammar (one per grammar rule), the
// grammar parse `parse_grammar`, and the conversion of its result into the
// syntax tree of lirn/ast.hpp. Pure functions over plain values, thread-safe.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "lirn/syntax/ast.hpp"
#include "lirn/syntax/grammar/extract.hpp"

extern "C" const TSLanguage* tree_sitter_lirn(void);

namespace lirn::grammar {

struct Expr;
struct Pattern;
struct SchemaTypeRef;

struct Effect {
  struct Allow {};
  struct Deny {};
  std::variant<Allow, Deny> node;
};

struct CompareOp {
  struct Eq {};
  struct Ne {};
  struct Le {};
  struct Ge {};
  struct Lt {};
  struct Gt {};
  std::variant<Eq, Ne, Le, Ge, Lt, Gt> node;
};

struct PathSegment {
  struct Field {
    std::string name;
  };
  struct Index {
    std::uint32_t index = 0;
  };
  struct Variable {
    std::string name;
  };
  std::variant<Field, Index, Variable> node;
};

struct Path {
  Located<std::string> head;
  std::vector<PathSegment> segments;
};

struct ObjectField {
  std::string key;
  Owned<Pattern> value;
};

struct Pattern {
  struct StringLit {
    std::string text;  // quotes and escapes included
  };
  struct NumberLit {
    double value = 0;
  };
  struct True {};
  struct False {};
  struct Null {};
  struct Wildcard {};
  struct Object {
    std::vector<ObjectField> fields;
  };
  struct Array {
    std::vector<Pattern> items;
  };
  struct PathRef {
    Path path;
  };
  std::variant<StringLit, NumberLit, True, False, Null, Wildcard, Object, Array, PathRef> node;
};

struct Expr {
  struct Or {
    Owned<Expr> left;
    Owned<Expr> right;
  };
  struct And {
    Owned<Expr> left;
    Owned<Expr> right;
  };
  struct Not {
    Owned<Expr> operand;
  };
  struct Group {
    Owned<Expr> inner;
  };
  struct Compare {
    Path path;
    CompareOp op;
    Pattern pattern;
  };
  struct InExpr {
    Pattern element;
    Path container;
  };
  struct Forall {
    std::string variable;
    Path path;
    Owned<Expr> body;
  };
  struct Exists {
    std::string variable;
    Path path;
    Owned<Expr> body;
  };
  struct IsType {
    Path path;
    std::string type_name;
  };
  struct Has {
    Path path;
    std::string field;
  };
  struct Ref {
    Path path;
  };
  std::variant<Or, And, Not, Group, Compare, InExpr, Forall, Exists, IsType, Has, Ref> node;
};

struct RuleBody {
  Expr expr;
};

struct RuleDef {
  Effect effect;
  std::string name;
  std::optional<RuleBody> body;
};

struct ImportDef {
  std::string path;  // the string token, quotes included
};

struct UseSchema {};

struct SchemaTypeRef {
  struct Named {
    std::string name;
  };
  struct SetOf {
    Owned<SchemaTypeRef> element;
  };
  std::variant<Named, SetOf> node;
};

struct SchemaField {
  std::string name;
  bool optional = false;
  SchemaTypeRef ty;
};

struct EntityKind {
  struct Actor {};
  struct Resource {};
  std::variant<Actor, Resource> node;
};

struct InClause {
  std::string parent;
};

struct IsClause {
  std::string trait_name;
};

struct EntityDef {
  EntityKind kind;
  std::string name;
  std::optional<InClause> in_clause;
  std::optional<IsClause> is_clause;
  std::vector<SchemaField> fields;
};

struct AbstractDef {
  std::string name;
  std::vector<SchemaField> fields;
};

struct ActionTypeRef {
  struct Named {
    std::string name;
  };
  struct Pipe {
    std::string name;
  };
  std::variant<Named, Pipe> node;
};

struct ActionTypesClause {
  std::string kind;
  std::vector<ActionTypeRef> types;
};

struct ActionContextClause {
  std::vector<SchemaField> fields;
};

struct ActionClause {
  struct TypesClause {
    ActionTypesClause clause;
  };
  struct ContextClause {
    ActionContextClause clause;
  };
  std::variant<TypesClause, ContextClause> node;
};

struct ActionDef {
  std::string name;  // the string token, quotes included
  std::vector<ActionClause> clauses;
};

struct ModItem {
  struct Entity {
    EntityDef def;
  };
  struct Abstract {
    AbstractDef def;
  };
  struct Action {
    ActionDef def;
  };
  std::variant<Entity, Abstract, Action> node;
};

struct ModDef {
  std::optional<std::string> name;
  std::vector<ModItem> items;
};

struct AssertTypeParam {
  std::string name;
};

struct AssertTypeParamTail {
  std::string name;
};

struct AssertTypeParams {
  AssertTypeParam first;
  std::vector<AssertTypeParamTail> rest;
};

struct AssertDef {
  std::string name;
  std::optional<AssertTypeParams> type_params;
  std::optional<RuleBody> body;
};

struct TestValue {
  struct StringLit {
    std::string text;
  };
  struct NumberLit {
    double value = 0;
  };
  struct True {};
  struct False {};
  std::variant<StringLit, NumberLit, True, False> node;
};

struct TestField {
  std::string key;
  TestValue value;
};

struct TestEntity {
  std::string kind;
  std::vector<TestField> fields;
};

struct ExpectSimple {
  Effect effect;
};

struct ExpectEntry {
  Effect effect;
  std::string name;
};

struct ExpectBlock {
  std::vector<ExpectEntry> entries;
};

struct TestItem {
  struct Entity {
    TestEntity entity;
  };
  struct ExpectSimple {
    grammar::ExpectSimple expect;
  };
  struct ExpectBlock {
    grammar::ExpectBlock expect;
  };
  std::variant<Entity, ExpectSimple, ExpectBlock> node;
};

struct TestBlock {
  std::string name;  // the string token, quotes included
  std::vector<TestItem> items;
};

struct TopLevelItem {
  struct Rule {
    RuleDef def;
  };
  struct Test {
    TestBlock def;
  };
  struct UseSchema {
    grammar::UseSchema def;
  };
  struct Mod {
    ModDef def;
  };
  struct Assert {
    AssertDef def;
  };
  struct Import {
    ImportDef def;
  };
  std::variant<Rule, Test, UseSchema, Mod, Assert, Import> node;
  SourceSpan span;  // where the item stands in the text
};

// The record of the root rule `source_file`.
struct Program {
  std::vector<TopLevelItem> items;

  // The syntax tree: imports, rules and whether `use schema;` occurs; mod
  // blocks, asserts and tests are not converted.
  lirn::Program to_ast() const;
};

struct GrammarParse {
  std::optional<Program> program;  // absent when a record could not be built
  std::vector<GrammarError> errors;
};

// Parses `text` with the generated Lirn grammar.
GrammarParse parse_grammar(std::string_view text);

// The text between the quotes when it starts and ends with `"` (and is at
// least two bytes long); otherwise the text unchanged. Escapes stay as written.
std::string_view strip_quotes(std::string_view text);

// Conversions used by Program::to_ast, exposed for features that hold a
// single expression or pattern.
lirn::ExprAst to_ast(const Expr& expr);
lirn::PathAst to_ast(const Path& path);
lirn::PatternAst to_ast(const Pattern& pattern);

}  // namespace lirn::grammar
