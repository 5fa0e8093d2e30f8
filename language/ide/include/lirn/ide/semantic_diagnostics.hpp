// Schema-aware diagnostics of one Lirn file that parses: expectations naming
// missing rules, fields read from principal/resource that their guarded type
// lacks, type guards naming unknown or wrong-kind types, comparisons whose
// sides have different declared types, then the W001 lint. Walks the
// generated grammar's records (they carry source spans) and reads the
// schema declarations from the hand-written parser. Pure, thread-safe.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <tl/expected.hpp>

#include "lirn/syntax/ast.hpp"
#include "lirn/syntax/parse_error.hpp"
#include "lirn/syntax/grammar/program.hpp"
#include "lirn/ide/types.hpp"
#include "lirn/syntax/schema.hpp"
#include "lirn/text/position_index.hpp"
#include "lirn/util/box.hpp"

namespace lirn {

// The declared type of a path.
struct ResolvedType {
  struct Entity {
    std::string name;  // any named type but the three primitives, as written
  };
  struct Primitive {
    std::string name;  // "Long", "String" or "Boolean"
  };
  struct Set {
    Box<ResolvedType> element;
  };
  struct Unknown {};
  std::variant<Entity, Primitive, Set, Unknown> node;

  // The type's text: the name, "Set<…>", or "unknown".
  std::string display_name() const;
  friend bool operator==(const ResolvedType& a, const ResolvedType& b);
};

// Declarations of every `mod` block of a file, a later name replacing an
// earlier one.
struct SchemaTables {
  std::map<std::string, std::vector<FieldDef>> abstracts;
  // Own fields, then the fields of each existing abstract trait (these
  // replace own fields of the same name).
  std::map<std::string, std::map<std::string, TypeRef>> entity_fields;
  // The kind of the first entity declared under each name.
  std::map<std::string, SchemaEntityKind> entity_kinds;
};

// Kind key ("actor" or "resource", or another head as written) to the type
// that a rule's or assertion's guards give it.
using TypeGuards = std::map<std::string, std::string>;

// `imported_modules`: the declarations of imported files, which the file's
// own declarations replace.
std::vector<Diagnostic> semantic_diagnostics(std::string_view text,
                                             const std::vector<grammar::TopLevelItem>& items,
                                             const std::vector<ModuleDef>& imported_modules = {});
// The same with the hand-written parser's reading of `text` (with its
// tests) already made, so one revision is read once.
std::vector<Diagnostic> semantic_diagnostics(std::string_view text, const std::vector<grammar::TopLevelItem>& items,
                                             const tl::expected<Program, ParseError>& program,
                                             const std::vector<ModuleDef>& imported_modules = {});

SchemaTables build_schema_tables(const Program& program);
ResolvedType type_ref_to_resolved(const TypeRef& reference);
ResolvedType resolve_path_type(const grammar::Path& path, const TypeGuards& guards,
                               const SchemaTables& tables);
TypeGuards collect_grammar_is_type_guards(const grammar::Expr& expr);
// The guards an assertion's type parameters give, each parameter the type of
// the actor or the resource. `is_actor(name)` says whether a declared type
// guards the actor (true) or the resource (false: other entities and
// abstract types); nothing for a name that is not a declared type, which
// guards nothing. The schema checks, hover and the name index each look
// names up in their own tables.
TypeGuards assert_type_guards(const grammar::AssertDef& def,
                              const std::function<std::optional<bool>(const std::string&)>& is_actor);
// The checks below place their findings through `positions`, built once
// over the document.
void check_grammar_expr_field_access(const grammar::Expr& expr, const PositionIndex& positions,
                                     const SchemaTables& tables, const TypeGuards& guards,
                                     std::vector<Diagnostic>& out);
void check_grammar_path_field_access(const grammar::Path& path, const PositionIndex& positions,
                                     const SchemaTables& tables, const TypeGuards& guards,
                                     std::vector<Diagnostic>& out);

}  // namespace lirn
