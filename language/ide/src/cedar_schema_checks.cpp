// Name resolution over a Cedar schema, the way Cedar resolves names: a
// qualified name `A::B::T` means the type `T` of namespace `A::B`; a plain
// name `T` inside namespace `N` means `N::T` when `N` declares it, else the
// top-level `T`, else a built-in type. Entity parents and appliesTo lists
// name entity types only; attribute, tag and context types may also be
// common types and built-ins.
#include "lirn/ide/cedar_schema_checks.hpp"

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

#include "lirn/cedar/cedar_schema_grammar.hpp"
#include "lirn/text/positions.hpp"

namespace lirn {
namespace {

namespace schema = cedar_schema_grammar;
using grammar::SourceSpan;

// Types every schema knows; `__cedar::` names them explicitly.
const std::set<std::string, std::less<>> kBuiltins = {"Long", "String", "Bool", "ipaddr", "decimal",
                                                      "datetime", "duration"};

// Top-level names get no prefix: ("", "User") gives "User", and ("A::B", "User") gives
// "A::B::User". Declarations and lookups build keys the same way.
std::string qualified(const std::string& ns, const std::string& name) { return ns.empty() ? name : ns + "::" + name; }

// Joins head and tail with "::", so the key does not depend on any spacing in the source.
std::string path_text(const schema::TypePath& path) {
  std::string out = path.head;
  for (const auto& segment : path.tail) out += "::" + segment.name;
  return out;
}

// `"view"` as written names the action `view`; escapes are rare in names
// and kept as written.
std::string action_name(std::string_view written) {
  // Strips one pair of outer quotes only; `view` and `"view"` give the same key.
  if (written.size() >= 2 && written.front() == '"' && written.back() == '"') {
    return std::string(written.substr(1, written.size() - 2));
  }
  return std::string(written);
}

// Each kind has its own map, so an entity type and a common type with the same name are not
// reported as duplicates.
struct Declared {
  std::map<std::string, SourceSpan> entities;  // qualified name -> first declaration
  std::map<std::string, SourceSpan> common;
  std::map<std::string, SourceSpan> actions;   // "ns::name"
};

// Runs two passes over the same declarations. declare fills declared_ and reports duplicates;
// check then resolves references against the complete tables, so a reference may name something
// declared later in the text.
class SchemaChecks {
 public:
  explicit SchemaChecks(std::string_view text) : text_(text) {}

  std::vector<Diagnostic> run(const schema::Schema& root) {
    // Declarations are collected before any check runs, so forward references resolve.
    for_each_decl(root, [&](const std::string& ns, const auto& decl) { declare(ns, decl); });
    for_each_decl(root, [&](const std::string& ns, const auto& decl) { check(ns, decl); });
    // In text order, whichever pass found them.
    std::stable_sort(out_.begin(), out_.end(),
                     [](const Diagnostic& a, const Diagnostic& b) { return a.range.start < b.range.start; });
    return std::move(out_);
  }

 private:
  // Calls visit(namespace, declaration) with an empty namespace for top-level items and with the
  // namespace path for namespace members.
  template <typename Visit>
  static void for_each_decl(const schema::Schema& root, Visit&& visit) {
    for (const schema::SchemaItem& item : root.items) {
      std::visit(
          [&](const auto& alt) {
            using Alt = std::decay_t<decltype(alt)>;
            if constexpr (std::is_same_v<Alt, schema::SchemaItem::Namespace>) {
              for (const auto& inner : alt.decl.decls) {
                std::visit([&](const auto& d) { visit(alt.decl.path.value, d.decl); }, inner.node);
              }
            } else {
              visit(std::string(), alt.decl);
            }
          },
          item.node);
    }
  }

  // ---- declarations -------------------------------------------------------
  void add(std::map<std::string, SourceSpan>& table, const std::string& key, const std::string& shown,
           const SourceSpan& span, std::string_view what) {
    // emplace keeps the first span. A later duplicate is warned at its own span, and the message
    // gives the first declaration's line.
    auto [it, inserted] = table.emplace(key, span);
    if (!inserted) {
      warn(span, "Duplicate declaration of " + std::string(what) + " '" + shown + "' (first declared on line " +
                     std::to_string(it->second.start_line) + ")");
    }
  }

  void declare(const std::string& ns, const schema::EntityDecl& decl) {
    // The key is qualified but the message shows the name as written, so `User` in namespaces A
    // and B are distinct entries.
    add(declared_.entities, qualified(ns, decl.name.value), decl.name.value, decl.name.span, "entity type");
    for (const auto& extra : decl.extra_names) {
      add(declared_.entities, qualified(ns, extra.name.value), extra.name.value, extra.name.span, "entity type");
    }
  }
  void declare(const std::string& ns, const schema::TypeAliasDecl& decl) {
    add(declared_.common, qualified(ns, decl.name.value), decl.name.value, decl.name.span, "common type");
  }
  void declare(const std::string& ns, const schema::ActionDecl& decl) {
    // The key uses the unquoted name, so `"view"` and `view` in the same namespace collide as
    // duplicates.
    add(declared_.actions, qualified(ns, action_name(decl.name.value)), decl.name.value, decl.name.span, "action");
    for (const auto& extra : decl.extra_names) {
      add(declared_.actions, qualified(ns, action_name(extra.name.value)), extra.name.value, extra.name.span,
          "action");
    }
  }

  // ---- references -----------------------------------------------------------
  bool resolves(const std::string& ns, const schema::TypePath& path, bool entity_only) const {
    // A qualified path must match a key exactly; a `__cedar::` prefix is accepted only where
    // built-ins may appear. A plain name tries the namespace first, then the top level, then the
    // built-ins. In namespace App, `Long` resolves for an attribute type but not for an entity
    // parent.
    const std::string name = path_text(path);
    auto known = [&](const std::string& key) {
      return declared_.entities.count(key) > 0 || (!entity_only && declared_.common.count(key) > 0);
    };
    if (!path.tail.empty()) {
      // 9 is the length of "__cedar::", and rfind at position 0 is a prefix test. In entity-only
      // places such a path is looked up like any declared name.
      if (!entity_only && name.rfind("__cedar::", 0) == 0) return kBuiltins.count(name.substr(9)) > 0;
      return known(name);
    }
    if (!ns.empty() && known(qualified(ns, name))) return true;
    return known(name) || (!entity_only && kBuiltins.count(name) > 0);
  }

  // Emits one warning per unresolved path, placed on the path's own span.
  void reference(const std::string& ns, const schema::TypePath& path, bool entity_only) {
    if (resolves(ns, path, entity_only)) return;
    const std::string what = entity_only ? "entity type" : "type";
    warn(path.span, "Undeclared " + what + " '" + path_text(path) + "'");
  }

  void type(const std::string& ns, const schema::TypeExpr& ty, int depth = 0) {
    // Type nesting comes from the text, and the grammar records are bounded
    // already; this bound only keeps the walk's own stack small.
    if (depth > 200) return;
    // A named type is resolved; sets recurse into their element and records into each field. Any
    // other alternative has nothing to resolve here.
    if (const auto* named = std::get_if<schema::TypeExpr::Named>(&ty.node)) {
      reference(ns, named->path, false);
    } else if (const auto* set = std::get_if<schema::TypeExpr::SetType>(&ty.node)) {
      type(ns, *set->element, depth + 1);
    } else if (const auto* record = std::get_if<schema::TypeExpr::Record>(&ty.node)) {
      for (const auto& f : record->record.fields) type(ns, f.ty, depth + 1);
    }
  }

  // Every listed path must name an entity type.
  void entity_types(const std::string& ns, const schema::EntityTypes& types) {
    if (const auto* one = std::get_if<schema::EntityTypes::Single>(&types.node)) {
      reference(ns, one->path, true);
    } else {
      for (const auto& path : std::get<schema::EntityTypes::List>(types.node).types) reference(ns, path, true);
    }
  }

  // Parents must be entity types; attribute and tag types may also be common types or built-ins.
  void check(const std::string& ns, const schema::EntityDecl& decl) {
    if (decl.parents) {
      if (const auto* one = std::get_if<schema::EntityParents::Single>(&decl.parents->node)) {
        reference(ns, one->path, true);
      } else {
        for (const auto& path : std::get<schema::EntityParents::List>(decl.parents->node).types) {
          reference(ns, path, true);
        }
      }
    }
    if (decl.body) {
      for (const auto& f : decl.body->fields) type(ns, f.ty);
    }
    if (decl.tags) type(ns, decl.tags->ty);
  }
  void check(const std::string& ns, const schema::TypeAliasDecl& decl) { type(ns, decl.ty); }
  // Action parents are looked up among the declared actions. appliesTo principal and resource
  // lists take entity types only, while context takes any type.
  void check(const std::string& ns, const schema::ActionDecl& decl) {
    if (decl.parents) {
      if (const auto* one = std::get_if<schema::ActionParents::Single>(&decl.parents->node)) {
        group(ns, one->ref);
      } else {
        for (const auto& ref : std::get<schema::ActionParents::List>(decl.parents->node).refs) group(ns, ref);
      }
    }
    if (!decl.applies_to) return;
    for (const auto& entry : decl.applies_to->decls) {
      std::visit(
          [&](const auto& alt) {
            using Alt = std::decay_t<decltype(alt)>;
            if constexpr (std::is_same_v<Alt, schema::AppliesToDecl::Context>) {
              type(ns, alt.ty);
            } else {
              entity_types(ns, alt.types);
            }
          },
          entry.node);
    }
  }

  // `"x"` and `x` name an action of this namespace; `Action::"x"` too, and
  // `N::Action::"x"` one of namespace N.
  void group(const std::string& ns, const schema::ActionRef& ref) {
    // In namespace App, `"edit"` and `Action::"edit"` both give the key "App::edit", while
    // `Other::Action::"edit"` gives "Other::edit".
    const std::string& written = ref.name.value;
    std::string key = qualified(ns, action_name(written));
    if (const auto sep = written.rfind("::"); sep != std::string::npos) {
      const std::string type_part = written.substr(0, sep);
      const std::string id = action_name(written.substr(sep + 2));
      const auto type_sep = type_part.rfind("::");
      // A bare `Action` type has no namespace part, so the current namespace is used.
      const std::string type_ns = type_sep == std::string::npos ? ns : type_part.substr(0, type_sep);
      key = qualified(type_ns, id);
    }
    if (declared_.actions.count(key) == 0) warn(ref.name.span, "Unknown action group " + written);
  }

  // Span byte offsets are turned into positions within text_.
  void warn(const SourceSpan& span, std::string message) {
    Diagnostic d;
    d.range = {byte_offset_to_position(text_, span.start_byte), byte_offset_to_position(text_, span.end_byte)};
    d.severity = DiagnosticSeverity::Warning;
    d.source = "lirn";
    d.message = std::move(message);
    out_.push_back(std::move(d));
  }

  // Holds only a view of the text, which must stay alive while run executes.
  std::string_view text_;
  Declared declared_;
  std::vector<Diagnostic> out_;
};

}  // namespace

std::vector<Diagnostic> cedarschema_check_diagnostics(std::string_view text) {
  const auto parsed = cedar_schema_grammar::parse_schema(text);
  // A schema with any syntax error gets no name checks at all.
  if (!parsed.errors.empty() || !parsed.value) return {};
  return SchemaChecks(text).run(*parsed.value);
}

}  // namespace lirn
