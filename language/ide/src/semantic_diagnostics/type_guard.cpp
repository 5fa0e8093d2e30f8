// Check: a type guard (`principal is T`) names a type the schema lacks or
// one of the wrong kind.
#include "semantic_diagnostics/checks.hpp"

namespace lirn::semantic_detail {

// An actor head ("principal" or "actor") naming a resource entity, or "resource" naming an actor
// entity, is the wrong kind. A name that is neither an entity nor an abstract is unknown. An
// abstract name passes for any head.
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
  // The length assumes single spaces around "is". For example, "principal is User" is 9 + 4 + 4 =
  // 17 bytes.
  const std::size_t length = head.size() + 4 + type_name.size();  // "HEAD is TYPE"
  out.push_back(make_diagnostic(byte_range(positions, path.head.span.start_byte, length), DiagnosticSeverity::Error,
                                std::move(*message)));
}

}  // namespace lirn::semantic_detail
