// The actions a Lirn document sees, read from the records of its files and
// of what it imports: what the name index and the navigation over it need
// to tell which entity types a test describes and which action's context a
// field belongs to.
#include <algorithm>

#include "lirn/ide/references.hpp"

namespace lirn {
namespace {

void collect_from(const grammar::Program& program, std::size_t file, DeclaredActions& out) {
  for (const auto& item : program.items) {
    const auto* mod = std::get_if<grammar::TopLevelItem::Mod>(&item.node);
    if (mod == nullptr) continue;
    for (const auto& mod_item : mod->def.items) {
      const auto* action = std::get_if<grammar::ModItem::Action>(&mod_item.node);
      if (action == nullptr) continue;
      DeclaredAction declared;
      declared.file = file;
      for (const auto& clause : action->def.clauses) {
        if (const auto* applies = std::get_if<grammar::ActionClause::TypesClause>(&clause.node)) {
          auto& into = std::holds_alternative<grammar::EntityKind::Actor>(applies->clause.kind.node)
                           ? declared.actor_types
                           : declared.resource_types;
          into.insert(into.end(), applies->clause.types.begin(), applies->clause.types.end());
        } else if (const auto* context = std::get_if<grammar::ActionClause::ContextClause>(&clause.node)) {
          for (const auto& field : context->clause.fields) declared.context_fields.push_back(&field);
        }
      }
      out.by_name.insert_or_assign(grammar::string_value(action->def.name.value), std::move(declared));
    }
  }
}

}  // namespace

const grammar::SchemaField* DeclaredAction::context_field(std::string_view name) const {
  const auto found = std::find_if(context_fields.begin(), context_fields.end(),
                                  [&](const grammar::SchemaField* field) { return field->name == name; });
  return found == context_fields.end() ? nullptr : *found;
}

const DeclaredActions::Entry* DeclaredActions::only_declarer(std::string_view field) const {
  const auto found = context_declarers.find(field);
  return found == context_declarers.end() ? nullptr : found->second;
}

DeclaredActions collect_actions(const VisibleDeclarations& declarations) {
  // The imported files first, the document's own last, as for types.
  DeclaredActions out;
  const auto& files = declarations.files;
  for (std::size_t i = 1; i <= files.size(); ++i) {
    const std::size_t file = i % files.size();
    if (files[file].program != nullptr) collect_from(*files[file].program, file, out);
  }
  for (const auto& entry : out.by_name) {
    for (const grammar::SchemaField* field : entry.second.context_fields) {
      const auto [at, added] = out.context_declarers.try_emplace(field->name, &entry);
      if (!added && at->second != &entry) at->second = nullptr;
    }
  }
  return out;
}

std::string_view written_name(const NameOccurrence& name) {
  if (name.kind != NameKind::Field && name.kind != NameKind::ContextField) return name.key;
  return std::string_view(name.key).substr(name.key.rfind('.') + 1);
}

}  // namespace lirn
