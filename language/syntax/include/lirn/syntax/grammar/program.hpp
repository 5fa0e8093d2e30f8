// Typed records of the generated Lirn grammar (one per grammar rule), the
// grammar parse `parse_grammar`, and the conversion of its result into the
// syntax tree of lirn/ast.hpp. Pure functions over plain values, thread-safe.
// The records an editor feature points at (items, rules, tests, schema
// declarations, fields, `forall`s, paths, names) carry the span of their
// node, so no feature has to find its place by searching the text.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "lirn/syntax/ast.hpp"
#include "lirn/syntax/grammar/extract.hpp"

extern "C" const TSLanguage* tree_sitter_lirn(void);

namespace lirn::grammar {

// A member of this type described with a token's field gets the token's
// place (a name's span beside the name's text, for the editor's navigation).
template <>
struct Leaf<SourceSpan> {
  static tl::expected<SourceSpan, std::string> convert(const LeafInput& in) { return in.span(); }
};

struct Expr;
struct Pattern;
struct ListItem;
struct SchemaTypeRef;

struct Effect {
  struct Allow {};
  struct Deny {};
  std::variant<Allow, Deny> node;
  SourceSpan span;  // the keyword
};

// The symbols, then the word operators in the order of keywords.def.
struct CompareOp {
  struct Eq {};
  struct Ne {};
  struct Le {};
  struct Ge {};
  struct Lt {};
  struct Gt {};
  struct ContainsAll {};
  struct ContainsAny {};
  struct IsInRange {};
  struct IsIpv4 {};
  struct IsIpv6 {};
  struct IsLoopback {};
  struct IsMulticast {};
  struct LessThan {};
  struct LessThanOrEqual {};
  struct GreaterThan {};
  struct GreaterThanOrEqual {};
  std::variant<Eq, Ne, Le, Ge, Lt, Gt, ContainsAll, ContainsAny, IsInRange, IsIpv4, IsIpv6, IsLoopback,
               IsMulticast, LessThan, LessThanOrEqual, GreaterThan, GreaterThanOrEqual>
      node;
};

struct PathSegment {
  struct Field {
    std::string name;
    SourceSpan name_span;
  };
  // `.0`; the number as written (it may be negative, fractional or huge).
  struct DotIndex {
    double index = 0;
  };
  // `[0]`, with the same kind of number.
  struct Index {
    double index = 0;
  };
  // `[name]`, or `[a.b.0]` with `rest` holding the texts after the dots.
  struct Variable {
    std::string name;
    std::vector<std::string> rest;
  };
  std::variant<Field, DotIndex, Index, Variable> node;
};

struct Path {
  Located<std::string> head;
  std::vector<PathSegment> segments;
  SourceSpan span;
};

struct ObjectField {
  std::string key;  // an identifier, or a string token with its quotes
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
  // Boxed, as is the second path of `in` and `has` below: a path is the
  // largest member of a pattern and of an expression, and it is rare in
  // these places, while every comparison holds a pattern and every
  // condition is an expression (a large file holds tens of thousands).
  struct PathRef {
    Owned<Path> path;
  };
  std::variant<StringLit, NumberLit, True, False, Null, Wildcard, Object, Array, PathRef> node;
};

struct Expr {
  // A chain is one record of all its operands (two or more), never nested.
  struct Or {
    std::vector<Expr> operands;
  };
  struct And {
    std::vector<Expr> operands;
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
  // A value on the left: `"a" in p`; never a path.
  struct InExpr {
    Pattern element;
    Path container;
  };
  // `p in q`.
  struct PathIn {
    Path element;
    Owned<Path> container;
  };
  // `p in [v, w]`; commas may be left out.
  struct InList {
    Path path;
    std::vector<ListItem> values;
  };
  // `span` starts at the keyword and runs to the end of the body.
  struct Forall {
    std::string variable;
    Path path;
    Owned<Expr> body;
    SourceSpan span;
  };
  struct Exists {
    std::string variable;
    Path path;
    Owned<Expr> body;
  };
  struct IsType {
    Path path;
    std::string type_name;
    SourceSpan type_span;
  };
  // `p has f.g`: `field` continues `path`.
  struct Has {
    Path path;
    Owned<Path> field;
  };
  // `has p.f`.
  struct HasPrefix {
    Path path;
  };
  struct Like {
    Path path;
    std::string pattern;  // the string token, quotes and escapes included
  };
  struct QualifiedRef {
    std::string qualifier;
    std::string name;
  };
  struct Ref {
    Path path;
  };
  std::variant<Or, And, Not, Group, Compare, InExpr, PathIn, InList, Forall, Exists, IsType, Has, HasPrefix, Like,
               QualifiedRef, Ref>
      node;
};

// A value of an `in` list and whether a comma follows it.
struct ListItem {
  Pattern value;
  bool comma = false;
};

struct RuleBody {
  Expr expr;
};

struct RuleDef {
  Effect effect;
  std::optional<Located<std::string>> name;  // an identifier or a string token; absent: named after the effect
  std::optional<RuleBody> body;
  SourceSpan span;  // from the effect to the closing `;` (to the body's end when it is missing)
};

// The rule's header: the effect keyword and, when written, the name after it.
SourceSpan header_span(const RuleDef& rule);

// The token that names the rule: its name, or the effect keyword when the
// rule has none (it is then named after the effect).
SourceSpan name_span(const RuleDef& rule);

// The rule's name as the compiler knows it: a string's text, or the effect's
// word when the rule has no name.
std::string rule_name(const RuleDef& rule);

struct ImportDef {
  std::string path;  // the string token, quotes included
  SourceSpan path_span;
};

struct UseSchema {};

struct SchemaField;

struct SchemaTypeRef {
  struct Named {
    std::string name;  // `null` and a bare `Set` are names too
    SourceSpan name_span;
  };
  struct SetOf {
    Owned<SchemaTypeRef> element;
  };
  struct Record {
    std::vector<SchemaField> fields;
  };
  // `A | B | null`.
  struct Union {
    Owned<SchemaTypeRef> first;
    std::vector<std::string> rest;
    std::vector<SourceSpan> rest_spans;  // one per name of `rest`
  };
  std::variant<Named, SetOf, Record, Union> node;
};

struct SchemaField {
  std::string name;
  SourceSpan name_span;
  bool optional = false;
  SchemaTypeRef ty;
  SourceSpan span;
};

struct EntityKind {
  struct Actor {};
  struct Resource {};
  std::variant<Actor, Resource> node;
};

struct InClause {
  std::string parent;
  SourceSpan parent_span;
};

struct IsClause {
  std::string trait_name;
  SourceSpan trait_span;
};

struct EntityDef {
  EntityKind kind;
  Located<std::string> name;
  std::optional<InClause> in_clause;
  std::optional<IsClause> is_clause;
  std::vector<SchemaField> fields;
  SourceSpan span;
};

struct AbstractDef {
  Located<std::string> name;
  std::vector<SchemaField> fields;
  SourceSpan span;
};

// `actor A | B`.
struct ActionTypesClause {
  EntityKind kind;
  std::vector<std::string> types;
  std::vector<SourceSpan> type_spans;  // one per name of `types`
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
  Located<std::string> name;  // an identifier, or the string token with its quotes
  std::vector<ActionClause> clauses;
  SourceSpan span;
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
  std::optional<Located<std::string>> name;
  std::vector<ModItem> items;
  SourceSpan span;  // from `mod` to the closing brace, or the `;` after it
};

struct AssertTypeParam {
  std::string name;
  SourceSpan name_span;
};

struct AssertTypeParamTail {
  std::string name;
  SourceSpan name_span;
};

struct AssertTypeParams {
  AssertTypeParam first;
  std::vector<AssertTypeParamTail> rest;
};

struct AssertDef {
  Located<std::string> name;
  std::optional<AssertTypeParams> type_params;
  RuleBody body;  // written after `if` or `is`
  SourceSpan span;
};

struct TestField;
struct TestArrayItem;

struct TestValue {
  struct StringLit {
    std::string text;
  };
  struct NumberLit {
    double value = 0;
  };
  struct True {};
  struct False {};
  struct Null {};
  struct Object {
    std::vector<TestField> fields;
  };
  struct Array {
    std::vector<TestArrayItem> items;
  };
  std::variant<StringLit, NumberLit, True, False, Null, Object, Array> node;
};

// Commas are optional in tests; the records keep them so formatting can.
struct TestField {
  std::string key;
  SourceSpan key_span;
  Owned<TestValue> value;
  bool comma = false;
};

struct TestArrayItem {
  TestValue value;
  bool comma = false;
};

// `kind { fields }`, or the shorthand `kind value`.
struct TestEntity {
  std::string kind;
  std::vector<TestField> fields;
  std::optional<TestValue> value;
};

struct ExpectSimple {
  Effect effect;
};

struct ExpectEntry {
  Effect effect;
  Located<std::string> name;
  bool comma = false;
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
  Located<std::string> name;  // the string token, quotes included
  std::vector<TestItem> items;
  SourceSpan span;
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
  // Boxed: an assertion is the largest item and a rare one, and a large
  // file holds thousands of rules.
  struct Assert {
    Owned<AssertDef> def;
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

// How many items of the program are of the kind `Kind` (TopLevelItem::Rule,
// ...): what a list built from them reserves.
template <typename Kind>
std::size_t count_items(const Program& program) {
  std::size_t count = 0;
  for (const auto& item : program.items) count += std::holds_alternative<Kind>(item.node) ? 1 : 0;
  return count;
}

struct GrammarParse {
  std::optional<Program> program;  // absent when a record could not be built
  std::vector<GrammarError> errors;
};

// Parses `text` with the generated Lirn grammar.
GrammarParse parse_grammar(std::string_view text);
// The records of `tree`, a Lirn tree parsed from `text`.
GrammarParse extract_grammar(std::string_view text, const TSTree* tree);

// What an incremental extraction starts from: the records of an earlier
// text, that text's tree after ts_tree_edit with `edits` (in order), and
// the records. Records nobody else holds are taken apart; records still
// shared (a request may be reading the earlier revision) are copied from.
struct RecordBase {
  const TSTree* edited_tree = nullptr;
  const std::vector<TSInputEdit>* edits = nullptr;
  std::shared_ptr<GrammarParse> records;
};

// The same records as extract_grammar(text, tree), where `tree` was parsed
// from `base.edited_tree`: a top-level item that no edit touched and whose
// structure tree-sitter reports unchanged is moved (or copied) over from
// `base` with its spans shifted; only the other items are extracted from
// the tree: copying an item costs a fraction of reading it from the tree.
GrammarParse extract_grammar(std::string_view text, const TSTree* tree, RecordBase base);

// Every span the records hold, in a fixed order: two extractions of one
// text give equal lists.
std::vector<SourceSpan> spans_of(const Program& program);

// The text between the quotes when it starts and ends with `"` (and is at
// least two bytes long); otherwise the text unchanged. Escapes stay as written.
std::string_view strip_quotes(std::string_view text);

// What a string token means: the text between the quotes with `\n`, `\r`
// and `\t` decoded and any other escaped character standing for itself, as
// the compiler reads it. A text without quotes (an identifier) is returned
// as it is.
std::string string_value(std::string_view token);

// Conversions used by Program::to_ast, exposed for features that hold a
// single expression or pattern.
lirn::ExprAst to_ast(const Expr& expr);
lirn::PathAst to_ast(const Path& path);
lirn::PatternAst to_ast(const Pattern& pattern);

}  // namespace lirn::grammar
