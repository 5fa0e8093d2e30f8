// Private to the schema-aware diagnostics: the helpers the checks share and
// the checks themselves, one per file in this folder. Pure, thread-safe.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "lirn/ide/semantic_diagnostics.hpp"
#include "lirn/text/position_index.hpp"

namespace lirn::semantic_detail {

inline constexpr const char* kSource = "lirn";

inline Diagnostic make_diagnostic(Range range, DiagnosticSeverity severity, std::string message) {
  Diagnostic diagnostic;
  diagnostic.range = range;
  diagnostic.severity = severity;
  diagnostic.source = kSource;
  diagnostic.message = std::move(message);
  return diagnostic;
}

// The range of `length` bytes starting at byte `start`, in characters.
inline Range byte_range(const PositionIndex& positions, std::size_t start, std::size_t length) {
  return {positions.position(start), positions.position(start + length)};
}

std::string lowercase(std::string_view text);

// The kind key of a path head that names the principal or the resource.
std::optional<std::string> head_kind_key(const std::string& head);

const std::string* first_field_name(const grammar::Path& path);

const TypeRef* find_field_type(const SchemaTables& tables, const std::string& type_name,
                               const std::string& field);

// ---- checks, one per file ---------------------------------------------------

// Expectations naming rules that do not exist.
void check_unknown_expected_rules(const std::vector<grammar::TopLevelItem>& items, const PositionIndex& positions,
                                  std::vector<Diagnostic>& out);

// The guards an assertion's type parameters give its body.
TypeGuards assert_guards(const grammar::AssertDef& assert_def, const SchemaTables& tables);

// A type guard naming an unknown type or a type of the wrong kind.
void check_type_guard(const grammar::Path& path, const std::string& type_name, const PositionIndex& positions,
                      const SchemaTables& tables, std::vector<Diagnostic>& out);

// A comparison whose sides have different declared types.
void check_comparison(const grammar::Expr::Compare& compare, const PositionIndex& positions, const SchemaTables& tables,
                      const TypeGuards& guards, std::vector<Diagnostic>& out);

}  // namespace lirn::semantic_detail
