#include "lirn/ide/semantic_diagnostics.hpp"

#include <algorithm>
#include <cctype>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "lirn/ide/lint.hpp"
#include "lirn/syntax/parser.hpp"
#include "lirn/text/position_index.hpp"

namespace lirn {
namespace {

constexpr const char* kSource = "lirn";

Diagnostic make_diagnostic(Range range, DiagnosticSeverity severity, std::string message) {
  Diagnostic diagnostic;
  diagnostic.range = range;
  diagnostic.severity = severity;
  diagnostic.source = kSource;
  diagnostic.message = std::move(message);
  return diagnostic;
}

// The range of `length` bytes starting at byte `start`, in characters.
Range byte_range(const PositionIndex& positions, std::size_t start, std::size_t length) {
  return {positions.position(start), positions.position(start + length)};
}

std::string lowercase(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

// The kind key of a path head that names the principal or the resource.
std::optional<std::string> head_kind_key(const std::string& head) {
  if (head == "principal" || head == "actor") return std::string("actor");
  if (head == "resource") return std::string("resource");
  return std::nullopt;
}

const std::string* first_field_name(const grammar::Path& path) {
  if (path.segments.empty()) return nullptr;
  const auto* field = std::get_if<grammar::PathSegment::Field>(&path.segments.front().node);
  return field ? &field->name : nullptr;
}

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

// ---- unknown rules in expectations ------------------------------------------

// Byte offset of the first `test "NAME"` in the text for every NAME written
// without a quote inside, found in one pass.
std::unordered_map<std::string_view, std::size_t> test_headers(std::string_view text) {
  constexpr std::string_view kHeader = "test \"";
  std::unordered_map<std::string_view, std::size_t> first;
  for (std::size_t at = text.find(kHeader); at != std::string_view::npos; at = text.find(kHeader, at + 1)) {
    const std::size_t begin = at + kHeader.size();
    const std::size_t quote = text.find('"', begin);
    if (quote != std::string_view::npos) first.emplace(text.substr(begin, quote - begin), at);
  }
  return first;
}

std::size_t find_test_header(std::string_view text, const std::unordered_map<std::string_view, std::size_t>& first,
                             const std::string& name) {
  if (name.find('"') != std::string::npos) return text.find("test \"" + name + "\"");
  const auto it = first.find(name);
  return it == first.end() ? std::string_view::npos : it->second;
}

void check_unknown_expected_rules(std::string_view text, const PositionIndex& positions, const Program& program,
                                  std::vector<Diagnostic>& out) {
  std::unordered_set<std::string_view> rule_names;
  for (const auto& rule : program.rules) rule_names.insert(rule.name);
  std::optional<std::unordered_map<std::string_view, std::size_t>> headers;  // built on first need
  for (const auto& test : program.tests) {
    const auto* per_rule = std::get_if<ExpectedOutcome::PerRule>(&test.expected.node);
    if (!per_rule) continue;
    // Located by searching the text; a failed search reports nothing. The
    // test's "expect" is looked up once, for its first unknown rule.
    std::optional<std::size_t> expect;
    for (const auto& entry : per_rule->rules) {
      const std::string& rule_name = entry.second;
      if (rule_names.count(rule_name) != 0) continue;
      if (!expect) {
        if (!headers) headers = test_headers(text);
        const std::size_t header = find_test_header(text, *headers, test.name);
        if (header == std::string_view::npos) break;
        expect = text.find("expect", header);
      }
      if (*expect == std::string_view::npos) break;
      const std::size_t name = text.find(rule_name, *expect);
      if (name == std::string_view::npos) continue;
      out.push_back(make_diagnostic(byte_range(positions, name, rule_name.size()), DiagnosticSeverity::Error,
                                    "Unknown rule '" + rule_name +
                                        "' in expect block - no rule with this name exists"));
    }
  }
}

// ---- guards ----------------------------------------------------------------

TypeGuards assert_guards(const grammar::AssertDef& assert_def, const SchemaTables& tables) {
  TypeGuards guards;
  if (!assert_def.type_params) return guards;
  std::vector<const std::string*> names{&assert_def.type_params->first.name};
  for (const auto& tail : assert_def.type_params->rest) names.push_back(&tail.name);
  for (const std::string* name : names) {
    const std::string lower = lowercase(*name);
    if (lower == "context" || lower == "action") continue;
    if (auto kind = tables.entity_kinds.find(*name); kind != tables.entity_kinds.end()) {
      guards[kind->second == SchemaEntityKind::Actor ? "actor" : "resource"] = *name;
    } else if (tables.abstracts.count(*name) != 0) {
      guards["resource"] = *name;
    }
  }
  return guards;
}

// ---- type guard check ------------------------------------------------------

void check_type_guard(const grammar::Path& path, const std::string& type_name, const PositionIndex& positions,
                      const SchemaTables& tables, std::vector<Diagnostic>& out) {
  const std::string& head = path.head.value;
  std::optional<std::string> message;
  if (auto kind = tables.entity_kinds.find(type_name); kind != tables.entity_kinds.end()) {
    const auto wrong_kind = [&](const char* type_kind, const char* head_kind) {
      return "'" + head + "' cannot be '" + type_name + "' - '" + type_name + "' is " + type_kind +
             " type, but " + head + " is " + head_kind + " built-in";
    };
    const bool is_actor_head = head == "principal" || head == "actor";
    if (is_actor_head && kind->second == SchemaEntityKind::Resource) {
      message = wrong_kind("a resource", "an actor");
    } else if (head == "resource" && kind->second == SchemaEntityKind::Actor) {
      message = wrong_kind("an actor", "a resource");
    }
  } else if (tables.abstracts.count(type_name) == 0) {
    message = "Unknown type '" + type_name +
              "' in type guard - no entity or abstract with this name is defined in the schema";
  }
  if (!message) return;
  const std::size_t length = head.size() + 4 + type_name.size();  // "HEAD is TYPE"
  out.push_back(make_diagnostic(byte_range(positions, path.head.span.start_byte, length), DiagnosticSeverity::Error,
                                std::move(*message)));
}

// ---- comparisons -----------------------------------------------------------

ResolvedType pattern_type(const grammar::Pattern& pattern, const TypeGuards& guards, const SchemaTables& tables) {
  return std::visit(
      [&](const auto& p) -> ResolvedType {
        using P = std::decay_t<decltype(p)>;
        if constexpr (std::is_same_v<P, grammar::Pattern::StringLit>) {
          return {ResolvedType::Primitive{"String"}};
        } else if constexpr (std::is_same_v<P, grammar::Pattern::NumberLit>) {
          return {ResolvedType::Primitive{"Long"}};
        } else if constexpr (std::is_same_v<P, grammar::Pattern::True> ||
                             std::is_same_v<P, grammar::Pattern::False>) {
          return {ResolvedType::Primitive{"Boolean"}};
        } else if constexpr (std::is_same_v<P, grammar::Pattern::PathRef>) {
          return resolve_path_type(p.path, guards, tables);
        } else {
          return {ResolvedType::Unknown{}};
        }
      },
      pattern.node);
}

std::optional<std::string> mismatch_message(const ResolvedType& left, const ResolvedType& right) {
  const auto* left_primitive = std::get_if<ResolvedType::Primitive>(&left.node);
  const auto* right_primitive = std::get_if<ResolvedType::Primitive>(&right.node);
  const auto* left_entity = std::get_if<ResolvedType::Entity>(&left.node);
  const auto* right_entity = std::get_if<ResolvedType::Entity>(&right.node);
  if (left_primitive && right_primitive) {
    return "Type mismatch: comparing " + left_primitive->name + " with " + right_primitive->name;
  }
  if (left_entity && right_primitive) {
    return "Type mismatch: comparing entity type '" + left_entity->name + "' with " + right_primitive->name +
           " literal";
  }
  if (left_primitive && right_entity) {
    return "Type mismatch: comparing " + left_primitive->name + " with entity type '" + right_entity->name + "'";
  }
  return std::nullopt;  // sets against anything are not reported
}

void check_comparison(const grammar::Expr::Compare& compare, const PositionIndex& positions, const SchemaTables& tables,
                      const TypeGuards& guards, std::vector<Diagnostic>& out) {
  const ResolvedType left = resolve_path_type(compare.path, guards, tables);
  const ResolvedType right = pattern_type(compare.pattern, guards, tables);
  const auto is_unknown = [](const ResolvedType& t) { return std::holds_alternative<ResolvedType::Unknown>(t.node); };
  const auto is_entity = [](const ResolvedType& t) { return std::holds_alternative<ResolvedType::Entity>(t.node); };
  if (is_unknown(left) || is_unknown(right) || (is_entity(left) && is_entity(right)) || left == right) return;
  auto message = mismatch_message(left, right);
  if (!message) return;
  const auto& head = compare.path.head;
  out.push_back(make_diagnostic(byte_range(positions, head.span.start_byte, head.value.size()),
                                DiagnosticSeverity::Warning, std::move(*message)));
}

}  // namespace

// ---- ResolvedType ----------------------------------------------------------

std::string ResolvedType::display_name() const {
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
      tables.entity_kinds.emplace(entity.name, entity.kind);
      std::map<std::string, TypeRef> fields;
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
  std::string current = guard->second;
  for (std::size_t i = 0; i < path.segments.size(); ++i) {
    const auto* field = std::get_if<grammar::PathSegment::Field>(&path.segments[i].node);
    if (!field) return unknown;
    const TypeRef* reference = find_field_type(tables, current, field->name);
    if (!reference) return unknown;
    ResolvedType resolved = type_ref_to_resolved(*reference);
    if (i + 1 == path.segments.size()) return resolved;
    const auto* entity = std::get_if<ResolvedType::Entity>(&resolved.node);
    if (!entity) return unknown;
    current = entity->name;
  }
  return unknown;
}

void check_grammar_path_field_access(const grammar::Path& path, const PositionIndex& positions,
                                     const SchemaTables& tables, const TypeGuards& guards,
                                     std::vector<Diagnostic>& out) {
  const auto key = head_kind_key(path.head.value);
  const std::string* field = first_field_name(path);
  if (!key || !field || *field == "id") return;
  std::string message;
  auto guard = guards.find(*key);
  if (guard == guards.end()) {
    message = "Field '" + *field + "' on '" + *key + "' requires a type guard - base " + *key +
              " has no fields. Use '" + *key + " is <Type> and ...' or add type parameter to assert";
  } else if (find_field_type(tables, guard->second, *field) == nullptr) {
    message = "Field '" + *field + "' does not exist on type '" + guard->second + "'";
  } else {
    return;
  }
  const std::size_t length = path.head.value.size() + 1 + field->size();  // "HEAD.FIELD"
  out.push_back(make_diagnostic(byte_range(positions, path.head.span.start_byte, length), DiagnosticSeverity::Error,
                                std::move(message)));
}

// ---- expressions -----------------------------------------------------------

// `and` chains in the grammar's tree are as deep as they are long, so both
// walks below keep their own stack.
TypeGuards collect_grammar_is_type_guards(const grammar::Expr& expr) {
  TypeGuards guards;
  std::vector<const grammar::Expr*> stack{&expr};
  while (!stack.empty()) {
    const grammar::Expr* current = stack.back();
    stack.pop_back();
    if (const auto* conjunction = std::get_if<grammar::Expr::And>(&current->node)) {
      // Right pushed first: the left operand's guards are set first and the
      // right one's replace them.
      if (conjunction->right.has_value()) stack.push_back(&*conjunction->right);
      if (conjunction->left.has_value()) stack.push_back(&*conjunction->left);
    } else if (const auto* is_type = std::get_if<grammar::Expr::IsType>(&current->node)) {
      if (!is_type->path.segments.empty()) continue;
      const std::string& head = is_type->path.head.value;
      guards[head == "principal" ? "actor" : head] = is_type->type_name;
    }
  }
  return guards;
}

void check_grammar_expr_field_access(const grammar::Expr& expr, const PositionIndex& positions,
                                     const SchemaTables& tables, const TypeGuards& guards,
                                     std::vector<Diagnostic>& out) {
  std::vector<const grammar::Expr*> stack{&expr};
  const auto push = [&](const grammar::Owned<grammar::Expr>& child) {
    if (child.has_value()) stack.push_back(&*child);
  };
  const auto check_path = [&](const grammar::Path& path) {
    check_grammar_path_field_access(path, positions, tables, guards, out);
  };
  const auto check_pattern_path = [&](const grammar::Pattern& pattern) {
    if (const auto* ref = std::get_if<grammar::Pattern::PathRef>(&pattern.node)) check_path(ref->path);
  };
  while (!stack.empty()) {
    const grammar::Expr* current = stack.back();
    stack.pop_back();
    std::visit(
        [&](const auto& e) {
          using E = std::decay_t<decltype(e)>;
          if constexpr (std::is_same_v<E, grammar::Expr::Or> || std::is_same_v<E, grammar::Expr::And>) {
            push(e.right);  // left first in the output
            push(e.left);
          } else if constexpr (std::is_same_v<E, grammar::Expr::Not>) {
            push(e.operand);
          } else if constexpr (std::is_same_v<E, grammar::Expr::Group>) {
            push(e.inner);
          } else if constexpr (std::is_same_v<E, grammar::Expr::Compare>) {
            check_path(e.path);
            check_pattern_path(e.pattern);
            check_comparison(e, positions, tables, guards, out);
          } else if constexpr (std::is_same_v<E, grammar::Expr::InExpr>) {
            check_path(e.container);
            check_pattern_path(e.element);
          } else if constexpr (std::is_same_v<E, grammar::Expr::Forall> ||
                               std::is_same_v<E, grammar::Expr::Exists>) {
            check_path(e.path);
            push(e.body);
          } else if constexpr (std::is_same_v<E, grammar::Expr::IsType>) {
            if (e.path.segments.empty()) check_type_guard(e.path, e.type_name, positions, tables, out);
          } else if constexpr (std::is_same_v<E, grammar::Expr::Ref>) {
            check_path(e.path);
          }
        },
        current->node);
  }
}

// ---- entry point -----------------------------------------------------------

std::vector<Diagnostic> semantic_diagnostics(std::string_view text,
                                             const std::vector<grammar::TopLevelItem>& items) {
  auto program = Parser::parse_with_tests(text);
  if (!program) {
    const ParseError& error = program.error();
    const std::uint32_t line = error.line > 0 ? error.line - 1 : 0;
    const std::uint32_t column = error.column > 0 ? error.column - 1 : 0;
    return {make_diagnostic(Range{{line, column}, {line, error.column}}, DiagnosticSeverity::Error,
                            error.message)};
  }
  std::vector<Diagnostic> out;
  // One index for every position placed below: converting each from the
  // start of the text made large files quadratic.
  const PositionIndex positions(text);
  check_unknown_expected_rules(text, positions, *program, out);
  const SchemaTables tables = build_schema_tables(*program);
  for (const auto& item : items) {
    if (const auto* rule = std::get_if<grammar::TopLevelItem::Rule>(&item.node)) {
      if (!rule->def.body) continue;
      const grammar::Expr& body = rule->def.body->expr;
      check_grammar_expr_field_access(body, positions, tables, collect_grammar_is_type_guards(body), out);
    } else if (const auto* assert_item = std::get_if<grammar::TopLevelItem::Assert>(&item.node)) {
      const TypeGuards guards = assert_guards(assert_item->def, tables);
      if (assert_item->def.body) {
        check_grammar_expr_field_access(assert_item->def.body->expr, positions, tables, guards, out);
      }
    }
  }
  for (auto& lint : lint_diagnostics(text, *program)) out.push_back(std::move(lint));
  return out;
}

}  // namespace lirn
