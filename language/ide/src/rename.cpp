// Rename: the places come from the references search; this file decides
// whether the new name may stand in all of them.
#include "lirn/ide/rename.hpp"

#include <algorithm>
#include <iterator>

#include "lirn/syntax/keywords.hpp"
#include "lirn/syntax/lexer.hpp"

namespace lirn {
namespace {

// A new name must read back as one identifier: the same token the lexer
// makes of a rule, type or field name.
std::optional<std::string> invalid_name(const std::string& name) {
  if (find_keyword(name) != nullptr) return "'" + name + "' is a keyword and cannot be used as a name";
  const auto tokens = tokenize_spanned(name);
  const bool one_ident = tokens && tokens->size() == 2 && tokens->front().token.kind == TokenKind::Ident &&
                         tokens->front().token.text == name;
  if (!one_ident) return "'" + name + "' is not a valid name: use letters, digits and '_', starting with a letter";
  return std::nullopt;
}

// Names a field type may use without a declaration: a type renamed to one
// of them would change what its fields mean.
bool builtin_type(std::string_view name) {
  static constexpr std::string_view kNames[] = {
      "String", "string", "Decimal", "decimal", "DateTime", "datetime", "Duration", "duration", "Ip", "ip",
      "Long",   "long",   "Int",     "int",     "Boolean",  "boolean",  "bool",     "Set",      "null"};
  return std::find(std::begin(kNames), std::end(kNames), name) != std::end(kNames);
}

std::optional<std::string> collision(const DocumentAnalysis& analysis, const NameOccurrence& name,
                                     const std::string& new_name) {
  const VisibleDeclarations& declarations = analysis.declarations();
  switch (name.kind) {
    case NameKind::Rule:
      for (const auto& other : analysis.name_index().occurrences) {
        if (other.kind == NameKind::Rule && other.declaration && other.key == new_name) {
          return "A rule named '" + new_name + "' already exists";
        }
      }
      return std::nullopt;
    case NameKind::Type:
      if (declarations.find(new_name) != nullptr) return "A type named '" + new_name + "' already exists";
      if (builtin_type(new_name)) return "'" + new_name + "' is a built-in type";
      return std::nullopt;
    case NameKind::Field: {
      // Every type that has the field (its owner, and the entities that get
      // it from an abstract type) must not have the new name already.
      const std::size_t dot = name.key.find('.');
      const std::string owner = name.key.substr(0, dot);
      const std::string field = name.key.substr(dot + 1);
      for (const auto& [type_name, type] : declarations.types) {
        const auto fields = declarations.fields_of(type_name);
        const auto has = fields.find(field);
        if (has == fields.end() || has->second.owner == nullptr || has->second.owner->name != owner) continue;
        if (fields.count(new_name) != 0) return "Type '" + type_name + "' already has a field named '" + new_name + "'";
      }
      return std::nullopt;
    }
    case NameKind::ContextField: {
      const std::string action = name.key.substr(0, name.key.rfind('.'));
      const DeclaredActions actions = collect_actions(declarations);
      const auto found = actions.by_name.find(action);
      if (found != actions.by_name.end() && found->second.context_field(new_name) != nullptr) {
        return "The context of action '" + action + "' already has a field named '" + new_name + "'";
      }
      return std::nullopt;
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<NamePlace> prepare_rename(const DocumentAnalysis& analysis, std::size_t offset) {
  const NameOccurrence* name = analysis.name_index().at(offset);
  if (name == nullptr) return std::nullopt;
  return NamePlace{analysis.uri(), analysis.shared_text(), name->start, name->end, name->declaration};
}

tl::expected<std::map<std::string, FileEdits>, std::string> rename_name(
    const DocumentAnalysis& analysis, std::size_t offset, const std::string& new_name,
    const std::vector<std::shared_ptr<const DocumentAnalysis>>& others) {
  std::map<std::string, FileEdits> out;
  const NameOccurrence* name = analysis.name_index().at(offset);
  if (name == nullptr) return out;
  if (auto problem = invalid_name(new_name)) return tl::unexpected(std::move(*problem));
  if (written_name(*name) != new_name) {
    if (auto problem = collision(analysis, *name, new_name)) return tl::unexpected(std::move(*problem));
  }
  for (const auto& place : find_references(analysis, offset, true, others)) {
    FileEdits& edits = out[place.uri];
    edits.text = place.text;
    edits.new_text = new_name;
    edits.ranges.emplace_back(place.start, place.end);
  }
  return out;
}

}  // namespace lirn
