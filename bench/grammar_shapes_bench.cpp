// Hostile shapes of 1 MB through the whole syntax pass of each document kind
// (grammar parse, typed extraction, diagnostics): deep nesting, long flat
// chains, items without their separators, and plain junk. Each must stay
// linear; a shape that sends the parser's error recovery over the rest of
// the file grows one error node and copies it at every step, so it shows up
// here as seconds instead of milliseconds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include <benchmark/benchmark.h>

#include "lirn/ide/cedar_grammar_diagnostics.hpp"
#include "lirn/ide/document_diagnostics.hpp"
#include "lirn/ide/document_kind.hpp"

namespace {

// 1 MB, or LIRN_SHAPE_BYTES bytes: a quadratic shape can take hours at
// 1 MB, so its figure before a fix is measured smaller.
std::size_t shape_bytes() {
  const char* bytes = std::getenv("LIRN_SHAPE_BYTES");
  const long long value = bytes != nullptr ? std::atoll(bytes) : 0;
  return value > 0 ? static_cast<std::size_t>(value) : std::size_t{1024 * 1024};
}

const std::size_t kShapeBytes = shape_bytes();

// `head` followed by `unit` repeated until the text holds about kShapeBytes,
// then `tail`.
std::string shape(std::string_view head, std::string_view unit, std::string_view tail) {
  std::string text(head);
  text.reserve(kShapeBytes + tail.size() + unit.size());
  while (text.size() + unit.size() <= kShapeBytes) text += unit;
  text += tail;
  return text;
}

// `open` repeated over half the budget, then `middle`, then `close` as often.
std::string nested(std::string_view head, std::string_view open, std::string_view middle, std::string_view close,
                   std::string_view tail) {
  const std::size_t levels = kShapeBytes / 2 / (open.size() + close.size());
  std::string text(head);
  for (std::size_t i = 0; i < levels; ++i) text += open;
  text += middle;
  for (std::size_t i = 0; i < levels; ++i) text += close;
  text += tail;
  return text;
}

struct Shape {
  const char* name;
  lirn::DocumentKind kind;
  std::string text;
};

std::vector<Shape> make_shapes() {
  using lirn::DocumentKind;
  const std::string policy = "permit(principal, action, resource) when { ";
  return {
      {"lirn/record_types_in_a_field_open", DocumentKind::Lirn, shape("mod m { actor U { f { ", "a { ", "")},
      {"lirn/record_types_in_a_field_closed", DocumentKind::Lirn,
       nested("mod m { actor U { f { ", "a { ", "", "} ", "} } }")},
      {"lirn/rules_without_semicolon", DocumentKind::Lirn, shape("", "allow r if principal.a == 1\n", "")},
      {"lirn/asserts_without_semicolon", DocumentKind::Lirn, shape("", "assert A if a == 1\n", "")},
      {"lirn/or_chain", DocumentKind::Lirn, shape("allow r if ", "a == 1 or ", "a == 1;")},
      {"lirn/parentheses_open", DocumentKind::Lirn, shape("allow r if ", "(", "")},
      {"lirn/parentheses_closed", DocumentKind::Lirn, nested("allow r if ", "(", "a", ")", ";")},
      {"lirn/arrays_open", DocumentKind::Lirn, shape("allow r if a == ", "[", "")},
      {"lirn/objects_open", DocumentKind::Lirn, shape("allow r if a == ", "{k: ", "")},
      {"lirn/set_types_open", DocumentKind::Lirn, shape("mod m { actor U { f ", "Set<", "")},
      {"lirn/test_values_open", DocumentKind::Lirn, shape("test \"t\" { principal { a: ", "[", "")},
      {"lirn/fields_without_commas", DocumentKind::Lirn, shape("mod m { actor U { ", "f String ", "} }")},
      {"lirn/list_without_commas", DocumentKind::Lirn, shape("allow r if a in [", "1 ", "];")},
      {"lirn/long_path", DocumentKind::Lirn, shape("allow r if a", ".b", ";")},
      {"lirn/rules_without_condition", DocumentKind::Lirn, shape("", "allow r if ", "")},
      {"lirn/asserts_without_condition", DocumentKind::Lirn, shape("", "assert A if ", "")},
      {"lirn/junk", DocumentKind::Lirn, shape("", "x ", "")},
      // Operators that take one operand on each side, chained.
      {"lirn/equality_chain", DocumentKind::Lirn, shape("allow r if a", " == a", ";")},
      {"lirn/less_than_chain", DocumentKind::Lirn, shape("allow r if a", " < 1", ";")},
      {"lirn/word_operator_chain", DocumentKind::Lirn, shape("allow r if a", " containsAll a", ";")},
      {"lirn/has_chain", DocumentKind::Lirn, shape("allow r if a", " has a", ";")},
      {"lirn/has_prefix_chain", DocumentKind::Lirn, shape("allow r if has a", " has a", ";")},
      {"lirn/in_chain", DocumentKind::Lirn, shape("allow r if a", " in a", ";")},
      {"lirn/value_in_chain", DocumentKind::Lirn, shape("allow r if \"x\"", " in a", ";")},
      {"lirn/in_list_chain", DocumentKind::Lirn, shape("allow r if a", " in [a]", ";")},
      {"lirn/like_chain", DocumentKind::Lirn, shape("allow r if a", " like \"x\"", ";")},
      {"lirn/is_chain", DocumentKind::Lirn, shape("allow r if a", " is T", ";")},
      {"lirn/qualified_reference_chain", DocumentKind::Lirn, shape("allow r if q", ": a", ";")},
      {"lirn/group_compare_chain", DocumentKind::Lirn, shape("allow r if (a)", " == (a)", ";")},
      // Conditions with the `and` between them missing.
      {"lirn/not_without_and", DocumentKind::Lirn, shape("allow r if a", " not b", ";")},
      {"lirn/not_comparison_without_and", DocumentKind::Lirn, shape("allow r if a == 1", " not a == 1", ";")},
      {"lirn/paths_without_and", DocumentKind::Lirn, shape("allow r if a.b", " c.d", ";")},
      {"lirn/names_without_and", DocumentKind::Lirn, shape("allow r if a", " b", ";")},
      {"lirn/comparison_then_names", DocumentKind::Lirn, shape("allow r if a == 1", " b", ";")},
      {"lirn/groups_without_and", DocumentKind::Lirn, shape("allow r if (a)", " (a)", ";")},
      {"lirn/type_then_names", DocumentKind::Lirn, shape("allow r if principal is A", " B", ";")},
      {"lirn/semicolons", DocumentKind::Lirn, shape("", ";", "")},
      {"cedar/or_chain", DocumentKind::CedarPolicy, shape(policy, "context.a || ", "true };")},
      {"cedar/parentheses_open", DocumentKind::CedarPolicy, shape(policy, "(", "")},
      {"cedar/records_open", DocumentKind::CedarPolicy, shape(policy, "{a: ", "")},
      {"cedar/policies_without_semicolon", DocumentKind::CedarPolicy,
       shape("", "permit(principal, action, resource) when { true }\n", "")},
      {"cedar/conditions_inside_a_condition", DocumentKind::CedarPolicy, shape(policy, "when { ", "")},
      {"cedar/junk", DocumentKind::CedarPolicy, shape("", "x ", "")},
      {"cedar/equality_chain", DocumentKind::CedarPolicy, shape(policy + "context", " == context", " };")},
      {"cedar/less_than_chain", DocumentKind::CedarPolicy, shape(policy + "context.a", " < 1", " };")},
      {"cedar/has_chain", DocumentKind::CedarPolicy, shape(policy + "context", " has a", " };")},
      {"cedar/in_chain", DocumentKind::CedarPolicy, shape(policy + "principal", " in principal", " };")},
      {"cedar/like_chain", DocumentKind::CedarPolicy, shape(policy + "context.a", " like \"x\"", " };")},
      {"cedar/is_chain", DocumentKind::CedarPolicy, shape(policy + "principal", " is T", " };")},
      {"cedarschema/record_types_open", DocumentKind::CedarSchema, shape("entity U { ", "a: { ", "")},
      {"cedarschema/namespaces_open", DocumentKind::CedarSchema, shape("", "namespace A { ", "")},
      {"cedarschema/fields_without_commas", DocumentKind::CedarSchema, shape("entity U { ", "a: String ", "};")},
      {"cedarschema/entity_names_only", DocumentKind::CedarSchema, shape("", "entity A ", "")},
      {"cedarschema/junk", DocumentKind::CedarSchema, shape("", "x ", "")},
  };
}

void BM_HostileShape(benchmark::State& state, const Shape* shape) {
  for (auto _ : state) {
    auto diagnostics = lirn::document_diagnostics(shape->kind, shape->text);
    benchmark::DoNotOptimize(diagnostics.size());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * shape->text.size()));
}

// A Cedar policy's diagnostics stop at the policy parser's first error, so
// the grammar, which the editor features read all the same, is timed apart.
void BM_HostileShapeCedarGrammar(benchmark::State& state, const Shape* shape) {
  for (auto _ : state) {
    auto diagnostics = lirn::cedar_ts_parse_diagnostics(shape->text);
    benchmark::DoNotOptimize(diagnostics.size());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * shape->text.size()));
}

// Registered at start-up: one benchmark per shape, named after it.
const bool kRegistered = [] {
  static const std::vector<Shape> shapes = make_shapes();
  for (const Shape& s : shapes) {
    benchmark::RegisterBenchmark((std::string("BM_HostileShape/") + s.name).c_str(), BM_HostileShape, &s)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
    if (s.kind != lirn::DocumentKind::CedarPolicy) continue;
    benchmark::RegisterBenchmark((std::string("BM_HostileShape/grammar_of_") + s.name).c_str(),
                                 BM_HostileShapeCedarGrammar, &s)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
  }
  return true;
}();

}  // namespace
