// Check: a field read from the principal or the resource that its guarded
// type lacks, or that no guard gives a type at all.
#include "semantic_diagnostics/checks.hpp"

namespace lirn {

using namespace semantic_detail;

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

}  // namespace lirn
