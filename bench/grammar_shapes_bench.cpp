// Hostile shapes of 1 MB through the whole syntax pass of each document kind
// (grammar parse, typed extraction, diagnostics): deep nesting, long flat
// chains, items without their separators, and plain junk. Each must stay
// linear; a shape that sends the parser's error recovery over the rest of
// the file grows one error node and copies it at every step, so it shows up
// here as seconds instead of milliseconds.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <benchmark/benchmark.h>

#include "lirn/ide/document_diagnostics.hpp"
#include "lirn/ide/document_kind.hpp"

namespace {

constexpr std::size_t kShapeBytes = 1024 * 1024;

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
      {"lirn/semicolons", DocumentKind::Lirn, shape("", ";", "")},
      {"cedar/or_chain", DocumentKind::CedarPolicy, shape(policy, "context.a || ", "true };")},
      {"cedar/parentheses_open", DocumentKind::CedarPolicy, shape(policy, "(", "")},
      {"cedar/records_open", DocumentKind::CedarPolicy, shape(policy, "{a: ", "")},
      {"cedar/policies_without_semicolon", DocumentKind::CedarPolicy,
       shape("", "permit(principal, action, resource) when { true }\n", "")},
      {"cedar/conditions_inside_a_condition", DocumentKind::CedarPolicy, shape(policy, "when { ", "")},
      {"cedar/junk", DocumentKind::CedarPolicy, shape("", "x ", "")},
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

// Registered at start-up: one benchmark per shape, named after it.
const bool kRegistered = [] {
  static const std::vector<Shape> shapes = make_shapes();
  for (const Shape& s : shapes) {
    benchmark::RegisterBenchmark((std::string("BM_HostileShape/") + s.name).c_str(), BM_HostileShape, &s)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
  }
  return true;
}();

}  // namespace
