// Compact one-line text of syntax-tree records, for comparing whole trees in
// test tables. Paths print as `a.b[0][$var]`; patterns print literals as JSON
// (so an integer 1 and a float 1.0 differ), captures as `?x`, path
// references as `&a.b`; conditions print their operators in source form.
#pragma once

#include <string>
#include <type_traits>
#include <variant>

#include "lirn/syntax/ast.hpp"
#include "lirn/syntax/schema.hpp"

namespace lirn::test_support {

// Prints each item with `print` and puts `separator` between consecutive pieces; an empty range
// gives an empty string, and items come out in the range's own iteration order.
inline std::string join_texts(const auto& items, const auto& print, const char* separator = ", ") {
  std::string out;
  for (const auto& item : items) {
    if (!out.empty()) out += separator;
    out += print(item);
  }
  return out;
}

// Uses the enumerator's value as an index into kNames, so the table must list the seventeen
// spellings in exactly the enumerators' order; index 2 yields "<" and index 6 yields
// "containsAll".
inline std::string compare_op_text(CompareOpAst op) {
  static const char* const kNames[] = {"==",
                                       "!=",
                                       "<",
                                       ">",
                                       "<=",
                                       ">=",
                                       "containsAll",
                                       "containsAny",
                                       "isInRange",
                                       "isIpv4",
                                       "isIpv6",
                                       "isLoopback",
                                       "isMulticast",
                                       "decimalLessThan",
                                       "decimalLessThanOrEqual",
                                       "decimalGreaterThan",
                                       "decimalGreaterThanOrEqual"};
  return kNames[static_cast<int>(op)];
}

// A field name gets a leading "." only when text is already written, an index prints as [n] and
// any other segment as [$name]. For example, index 0 then field x gives "[0].x", and field x alone
// gives "x".
inline std::string path_text(const PathAst& path) {
  std::string out;
  for (const auto& segment : path.segments) {
    std::visit(
        [&](const auto& s) {
          using S = std::decay_t<decltype(s)>;
          if constexpr (std::is_same_v<S, PathSegmentAst::Field>) {
            out += (out.empty() ? "" : ".") + s.name;
          } else if constexpr (std::is_same_v<S, PathSegmentAst::Index>) {
            out += "[" + std::to_string(s.index) + "]";
          } else {
            out += "[$" + s.name + "]";
          }
        },
        segment.node);
  }
  return out;
}

// Object values and array items recurse through pattern_text, and object entries print as "key:
// pattern" joined by ", " inside braces. An object mapping a to capture x and b to an array
// holding a wildcard prints "{a: ?x, b: [_]}".
inline std::string pattern_text(const PatternAst& pattern) {
  return std::visit(
      [](const auto& p) -> std::string {
        using P = std::decay_t<decltype(p)>;
        if constexpr (std::is_same_v<P, PatternAst::Literal>) {
          return p.value.dump();
        } else if constexpr (std::is_same_v<P, PatternAst::Capture>) {
          return "?" + p.name;
        } else if constexpr (std::is_same_v<P, PatternAst::Wildcard>) {
          return "_";
        } else if constexpr (std::is_same_v<P, PatternAst::Object>) {
          return "{" +
                 join_texts(p.entries,
                            [](const auto& entry) { return entry.first + ": " + pattern_text(entry.second); }) +
                 "}";
        } else if constexpr (std::is_same_v<P, PatternAst::Array>) {
          return "[" + join_texts(p.items, pattern_text) + "]";
        } else {
          // The remaining alternative is the path reference, printed as "&" plus its path text.
          return "&" + path_text(p.path);
        }
      },
      pattern.node);
}

// And, Or and Not print as prefix calls with comma-joined operands, so the tree's grouping shows
// directly and no precedence has to be read back. `a == 1 and not has b` parsed that way gives
// "And(a == 1, Not(has b))".
inline std::string expr_text(const ExprAst& expr) {
  return std::visit(
      [](const auto& e) -> std::string {
        using E = std::decay_t<decltype(e)>;
        if constexpr (std::is_same_v<E, ExprAst::And>) {
          return "And(" + join_texts(e.operands, expr_text) + ")";
        } else if constexpr (std::is_same_v<E, ExprAst::Or>) {
          return "Or(" + join_texts(e.operands, expr_text) + ")";
        } else if constexpr (std::is_same_v<E, ExprAst::Not>) {
          return "Not(" + expr_text(*e.operand) + ")";
        } else if constexpr (std::is_same_v<E, ExprAst::Compare>) {
          return path_text(e.path) + " " + compare_op_text(e.op) + " " + pattern_text(e.pattern);
        } else if constexpr (std::is_same_v<E, ExprAst::In>) {
          return pattern_text(e.element) + " in " + path_text(e.container);
        } else if constexpr (std::is_same_v<E, ExprAst::InList>) {
          return path_text(e.path) + " in [" + join_texts(e.values, pattern_text) + "]";
        } else if constexpr (std::is_same_v<E, ExprAst::Has>) {
          return "has " + path_text(e.path);
        } else if constexpr (std::is_same_v<E, ExprAst::Like>) {
          // The like pattern is put between quotes as stored, with no escaping.
          return path_text(e.path) + " like \"" + e.pattern + "\"";
        } else if constexpr (std::is_same_v<E, ExprAst::Forall>) {
          return "Forall(" + e.variable + " in " + path_text(e.path) + ": " + expr_text(*e.body) + ")";
        } else if constexpr (std::is_same_v<E, ExprAst::Exists>) {
          return "Exists(" + e.variable + " in " + path_text(e.path) + ": " + expr_text(*e.body) + ")";
        } else if constexpr (std::is_same_v<E, ExprAst::Ref>) {
          // The qualifier is optional. When present it comes before the name with ": ", as in
          // "Ref(q: name)"; otherwise the text is "Ref(name)".
          return "Ref(" + (e.qualifier ? *e.qualifier + ": " : std::string()) + e.name + ")";
        } else {
          // The last alternative is the type test, printed as "path is Type".
          return path_text(e.path) + " is " + e.type_name;
        }
      },
      expr.node);
}

// Declared ahead because type_text prints record fields through field_text, and field_text prints
// the field's type through type_text.
inline std::string field_text(const FieldDef& field);

// A union, the last alternative, joins its members with " | " inside parentheses. A union of
// String and a set of Long prints "(String | Set<Long>)".
inline std::string type_text(const TypeRef& type) {
  return std::visit(
      [](const auto& t) -> std::string {
        using T = std::decay_t<decltype(t)>;
        if constexpr (std::is_same_v<T, TypeRef::Named>) {
          return t.name;
        } else if constexpr (std::is_same_v<T, TypeRef::Set>) {
          return "Set<" + type_text(*t.element) + ">";
        } else if constexpr (std::is_same_v<T, TypeRef::Record>) {
          return "{" + join_texts(t.fields, field_text) + "}";
        } else {
          return "(" + join_texts(t.members, type_text, " | ") + ")";
        }
      },
      type.node);
}

inline std::string field_text(const FieldDef& field) {
  // An optional field puts "?" right after its name, giving "age? Long"; a required one gives "age
  // Long".
  return field.name + (field.optional ? "? " : " ") + type_text(field.type_ref);
}

inline std::string fields_text(const std::vector<FieldDef>& fields) {
  return "{" + join_texts(fields, field_text) + "}";
}

inline std::string effect_text(EffectAst effect) { return effect == EffectAst::Allow ? "allow" : "deny"; }

// Declarations are grouped as all entities, then all abstracts, then all actions, each on its own
// line indented by two spaces. An actor U with parent G, trait N and field name String prints
// "actor U in G is N {name String}", and the field block is left out when there are no fields.
inline std::string module_text(const ModuleDef& module) {
  std::string out = "mod" + (module.name ? " " + *module.name : std::string());
  for (const auto& entity : module.entities) {
    out += "\n  ";
    out += entity.kind == SchemaEntityKind::Actor ? "actor " : "resource ";
    out += entity.name;
    for (const auto& parent : entity.parents) out += " in " + parent;
    for (const auto& trait : entity.traits) out += " is " + trait;
    if (!entity.fields.empty()) out += " " + fields_text(entity.fields);
  }
  for (const auto& abstract_def : module.abstracts) {
    out += "\n  abstract " + abstract_def.name;
    if (!abstract_def.fields.empty()) out += " " + fields_text(abstract_def.fields);
  }
  for (const auto& action : module.actions) {
    out += "\n  action " + action.name;
    // An action without appliesTo prints only its name.
    if (!action.applies_to) continue;
    const auto& to = *action.applies_to;
    // Actor and resource names are joined with "|" and no spaces; the context part appears only
    // when one is given.
    out += " appliesTo {actor " + join_texts(to.actors, [](const auto& s) { return s; }, "|") +
           "; resource " + join_texts(to.resources, [](const auto& s) { return s; }, "|");
    if (to.context) out += "; context " + fields_text(*to.context);
    out += "}";
  }
  return out;
}

inline std::string test_text(const TestDef& test) {
  std::string out = "test \"" + test.name + "\"";
  for (const auto& entity : test.entities) {
    out += "\n  " + entity.name;
    if (entity.shorthand) {
      // A shorthand entity prints only its first field's value after " = ", so it relies on having
      // at least one field.
      out += " = " + entity.fields.front().second.dump();
      continue;
    }
    out += " {" +
           join_texts(entity.fields, [](const auto& f) { return f.first + ": " + f.second.dump(); }) +
           "}";
  }
  out += "\n  expect ";
  // An Overall expectation prints as allow or deny; anything else is read as PerRule and printed
  // like "{allow r, deny s}".
  if (const auto* overall = std::get_if<ExpectedOutcome::Overall>(&test.expected.node)) {
    out += effect_text(overall->effect);
  } else {
    const auto& per_rule = std::get<ExpectedOutcome::PerRule>(test.expected.node);
    out += "{" +
           join_texts(per_rule.rules, [](const auto& r) { return effect_text(r.first) + " " + r.second; }) +
           "}";
  }
  return out;
}

// One line per statement: `use schema`, imports, modules (entries indented),
// asserts, rules, tests (entries indented).
inline std::string program_text(const Program& program) {
  std::string out;
  // Adds a newline only between lines, so the text has no trailing newline and an empty program
  // gives an empty string.
  auto line = [&](const std::string& text) {
    if (!out.empty()) out += "\n";
    out += text;
  };
  // Statements are grouped by kind in this fixed order, not in their source order.
  if (program.uses_schema) line("use schema");
  for (const auto& path : program.imports) line("import \"" + path + "\"");
  for (const auto& module : program.modules) line(module_text(module));
  for (const auto& assert_def : program.asserts) {
    // Angle brackets appear only when there are type parameters, e.g. "assert IsOwner<User,
    // Document>: ...".
    std::string params =
        assert_def.type_params.empty()
            ? std::string()
            : "<" + join_texts(assert_def.type_params, [](const auto& s) { return s; }) + ">";
    line("assert " + assert_def.name + params + ": " + expr_text(assert_def.body));
  }
  for (const auto& rule : program.rules) {
    // A rule without a body prints just its effect and name, e.g. "allow everyone".
    line(effect_text(rule.effect) + " " + rule.name + (rule.body ? ": " + expr_text(*rule.body) : ""));
  }
  for (const auto& test : program.tests) line(test_text(test));
  return out;
}

}  // namespace lirn::test_support
