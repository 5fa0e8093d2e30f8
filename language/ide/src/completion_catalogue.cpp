// The declarations of a Lirn file, read once from its grammar records.
#include "lirn/ide/completion_catalogue.hpp"

#include "lirn/ide/document_analysis.hpp"
#include "lirn/ide/imports.hpp"

#include <type_traits>
#include <utility>
#include <variant>

namespace lirn {
namespace {

// Record types nest as deep as the text does; a hover or a completion
// detail has no use for more than a few levels.
constexpr int kMaxTypeDepth = 16;

// Writes a schema type as text by visiting its node and recursing with depth plus one per level. A
// set of a record with a field `a` of type String and an optional field `b` of type Long gives
// "Set<{ a String, b? Long }>", and an empty record gives "{}".
void append_type(const grammar::SchemaTypeRef& type, int depth, std::string& out) {
  // type_text starts at depth 0, so anything nested past 16 levels is written as "...".
  if (depth > kMaxTypeDepth) {
    out += "...";
    return;
  }
  std::visit(
      [&](const auto& node) {
        using T = std::decay_t<decltype(node)>;
        if constexpr (std::is_same_v<T, grammar::SchemaTypeRef::Named>) {
          out += node.name;
        } else if constexpr (std::is_same_v<T, grammar::SchemaTypeRef::SetOf>) {
          out += "Set<";
          append_type(*node.element, depth + 1, out);
          out += ">";
        } else if constexpr (std::is_same_v<T, grammar::SchemaTypeRef::Record>) {
          out += "{";
          for (std::size_t i = 0; i < node.fields.size(); ++i) {
            out += i == 0 ? " " : ", ";
            out += node.fields[i].name;
            if (node.fields[i].optional) out += "?";
            out += " ";
            append_type(node.fields[i].ty, depth + 1, out);
          }
          out += node.fields.empty() ? "}" : " }";
        } else {
          // In the remaining alternative, `first` is rendered in full and each name in `rest` is
          // written after " | " as it stands, without recursion.
          append_type(*node.first, depth + 1, out);
          for (const auto& name : node.rest) out += " | " + name;
        }
      },
      type.node);
}

// The owner is stamped on each field. An optional field's type text gets a leading "?" (optional
// Long becomes "?Long"), which entity_type_of strips again.
std::vector<CatalogueField> fields(const std::vector<grammar::SchemaField>& declared, const std::string& owner) {
  std::vector<CatalogueField> out;
  out.reserve(declared.size());
  for (const auto& field : declared) {
    out.push_back({field.name, (field.optional ? "?" : "") + type_text(field.ty), owner, field.span});
  }
  return out;
}

void add_entity(const grammar::EntityDef& def, CompletionCatalogue& out) {
  CatalogueType type;
  type.name = def.name.value;
  // The kind is Actor only when the entity kind holds the Actor alternative; every other kind is
  // Resource.
  type.kind = std::holds_alternative<grammar::EntityKind::Actor>(def.kind.node) ? CatalogueTypeKind::Actor
                                                                                 : CatalogueTypeKind::Resource;
  // Parent and abstract stay empty when their clauses are absent, and fields_of and describe_type
  // read an empty string as none.
  if (def.in_clause) type.parent = def.in_clause->parent;
  if (def.is_clause) type.abstract = def.is_clause->trait_name;
  type.fields = fields(def.fields, type.name);
  type.name_span = def.name.span;
  // insert_or_assign lets a later declaration of the same name replace an earlier one, so the
  // document's own mods, added after the imports, take precedence.
  out.types.insert_or_assign(type.name, std::move(type));
}

void add_abstract(const grammar::AbstractDef& def, CompletionCatalogue& out) {
  CatalogueType type;
  type.name = def.name.value;
  type.kind = CatalogueTypeKind::Abstract;
  type.fields = fields(def.fields, type.name);
  type.name_span = def.name.span;
  out.types.insert_or_assign(type.name, std::move(type));
}

void add_action(const grammar::ActionDef& def, CompletionCatalogue& out) {
  CatalogueAction action;
  action.name = grammar::string_value(def.name.value);
  for (const auto& clause : def.clauses) {
    if (const auto* types = std::get_if<grammar::ActionClause::TypesClause>(&clause.node)) {
      // Several type clauses of the same kind add to one list instead of replacing each other.
      auto& into = std::holds_alternative<grammar::EntityKind::Actor>(types->clause.kind.node) ? action.actor_types
                                                                                              : action.resource_types;
      into.insert(into.end(), types->clause.types.begin(), types->clause.types.end());
    } else if (const auto* context = std::get_if<grammar::ActionClause::ContextClause>(&clause.node)) {
      // Context fields are owned by "context of <action>", so describe-style output can tell them
      // apart from entity fields.
      auto more = fields(context->clause.fields, "context of " + action.name);
      action.context_fields.insert(action.context_fields.end(), more.begin(), more.end());
    }
  }
  out.actions.insert_or_assign(action.name, std::move(action));
}

void add_mod(const grammar::ModDef& mod, CompletionCatalogue& out) {
  // Each item is tried against all three alternatives, and items of any other kind are ignored.
  for (const auto& item : mod.items) {
    if (const auto* entity = std::get_if<grammar::ModItem::Entity>(&item.node)) add_entity(entity->def, out);
    if (const auto* abstract = std::get_if<grammar::ModItem::Abstract>(&item.node)) add_abstract(abstract->def, out);
    if (const auto* action = std::get_if<grammar::ModItem::Action>(&item.node)) add_action(action->def, out);
  }
}

}  // namespace

std::string_view kind_word(CatalogueTypeKind kind) {
  switch (kind) {
    case CatalogueTypeKind::Actor: return "actor";
    case CatalogueTypeKind::Resource: return "resource";
    case CatalogueTypeKind::Abstract: return "abstract";
  }
  // This return is reached only by a value outside the three enumerators.
  return "";
}

std::string type_text(const grammar::SchemaTypeRef& type) {
  std::string out;
  append_type(type, 0, out);
  return out;
}

const CatalogueType* CompletionCatalogue::type(std::string_view name) const {
  const auto found = types.find(std::string(name));
  // The pointer stays valid only while `types` is not modified.
  return found == types.end() ? nullptr : &found->second;
}

// Returns the type's own fields, followed by those of its abstract type one level up; the
// abstract's own abstract is not followed. Each inherited field removes any own field of the same
// name and is appended, so own {a, b} with abstract {b, c} gives {a, b from the abstract, c}. If
// the named abstract is missing or is not of kind Abstract, only the own fields are returned.
std::vector<CatalogueField> CompletionCatalogue::fields_of(std::string_view type_name) const {
  const CatalogueType* found = type(type_name);
  if (found == nullptr) return {};
  std::vector<CatalogueField> out = found->fields;
  const CatalogueType* abstract = found->abstract.empty() ? nullptr : type(found->abstract);
  if (abstract == nullptr || abstract->kind != CatalogueTypeKind::Abstract) return out;
  for (const auto& inherited : abstract->fields) {
    std::erase_if(out, [&](const CatalogueField& own) { return own.name == inherited.name; });
    out.push_back(inherited);
  }
  return out;
}

// Returns the empty string when the type or the field is unknown. Each call copies the field list
// through fields_of.
std::string CompletionCatalogue::field_type(std::string_view type_name, std::string_view field) const {
  for (const auto& candidate : fields_of(type_name)) {
    if (candidate.name == field) return candidate.type;
  }
  return {};
}

// One leading "?" is stripped. "?User" gives "User" when User is a catalogue type, while an
// undeclared name or a text such as "Set<User>" gives an empty string.
std::string entity_type_of(const CompletionCatalogue& catalogue, std::string_view declared) {
  if (declared.starts_with("?")) declared.remove_prefix(1);
  return catalogue.type(declared) != nullptr ? std::string(declared) : std::string();
}

// Builds Markdown such as "**actor** `User` in `Org`", followed by a bullet per field. A field
// owned by another type is tagged with that owner, and a type with no fields ends with "No
// fields.".
std::string describe_type(const CompletionCatalogue& catalogue, const CatalogueType& type) {
  std::string out = "**" + std::string(kind_word(type.kind)) + "** `" + type.name + "`";
  if (!type.parent.empty()) out += " in `" + type.parent + "`";
  if (!type.abstract.empty()) out += " is `" + type.abstract + "`";
  const auto fields = catalogue.fields_of(type.name);
  if (fields.empty()) return out + "\n\nNo fields.";
  out += "\n";
  for (const auto& field : fields) {
    out += "\n- `" + field.name + "`: `" + field.type + "`";
    if (field.owner != type.name) out += " (from `" + field.owner + "`)";
  }
  return out;
}

// "principal" and "actor" both map to "actor", and "resource" maps to itself; any other head gives
// an empty view.
std::string_view guard_key(std::string_view head) {
  if (head == "principal" || head == "actor") return "actor";
  if (head == "resource") return "resource";
  return {};
}

CompletionCatalogue build_completion_catalogue(const grammar::Program& program,
                                               const std::vector<const grammar::Program*>& imported) {
  CompletionCatalogue out;
  for (const grammar::Program* file : imported) {
    for (const auto& item : file->items) {
      if (const auto* mod = std::get_if<grammar::TopLevelItem::Mod>(&item.node)) add_mod(mod->def, out);
    }
  }
  // The flag is set before the document's own mods are added, so this loop marks only entries that
  // came from imported files at that point. Actions are not marked.
  for (auto& [name, type] : out.types) type.imported = true;
  // Counted first: the catalogue is kept with its revision.
  out.rules.reserve(grammar::count_items<grammar::TopLevelItem::Rule>(program));
  for (const auto& item : program.items) {
    if (const auto* mod = std::get_if<grammar::TopLevelItem::Mod>(&item.node)) {
      add_mod(mod->def, out);
    } else if (const auto* rule = std::get_if<grammar::TopLevelItem::Rule>(&item.node)) {
      const bool allow = std::holds_alternative<grammar::Effect::Allow>(rule->def.effect.node);
      // A rule's index is the count of the document's rules pushed before it, which makes it
      // 0-based in source order.
      out.rules.push_back({grammar::rule_name(rule->def), allow ? "allow" : "deny", out.rules.size(), rule->def.span,
                           grammar::name_span(rule->def), rule->def.name.has_value()});
    }
  }
  return out;
}

const CompletionCatalogue& DocumentAnalysis::completion_catalogue() const {
  // The catalogue is built lazily on the first call and only once per analysis; concurrent callers
  // wait for that single build. Imported files without a program are skipped, and missing records
  // give an empty catalogue.
  std::call_once(catalogue_once_, [this] {
    const auto* records = grammar();
    std::vector<const grammar::Program*> imported;
    for (const auto& file : imported_files_) {
      if (file->records.program) imported.push_back(&*file->records.program);
    }
    catalogue_ = std::make_shared<const CompletionCatalogue>(records != nullptr && records->program
                                                                 ? build_completion_catalogue(*records->program, imported)
                                                                 : CompletionCatalogue{});
  });
  return *catalogue_;
}

std::shared_ptr<const CompletionCatalogue> DocumentAnalysis::shared_completion_catalogue() const {
  // Forces the build, so the returned pointer is never the unset one and can keep the catalogue
  // alive beyond this analysis.
  completion_catalogue();
  return catalogue_;
}

}  // namespace lirn
