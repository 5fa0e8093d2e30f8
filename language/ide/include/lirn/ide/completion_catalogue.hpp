// What a Lirn file declares, as completion and hover need it: the entity and
// abstract types of its `mod` blocks with their fields, its actions and its
// rules, read from the grammar records. Names and declared types only depend
// on the declarations themselves, so a catalogue of a slightly older
// revision still answers for the current text while its analysis is built.
// Spans are those of the revision the catalogue was made from. Immutable
// once built, thread-safe to share.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "lirn/syntax/grammar/program.hpp"

namespace lirn {

enum class CatalogueTypeKind { Actor, Resource, Abstract };

// "actor", "resource" or "abstract".
std::string_view kind_word(CatalogueTypeKind kind);

struct CatalogueField {
  std::string name;
  std::string type;   // the declared type as written, `?` for an optional field
  std::string owner;  // the type that declares it
  grammar::SourceSpan span;
};

struct CatalogueType {
  std::string name;
  CatalogueTypeKind kind = CatalogueTypeKind::Actor;
  std::string parent;    // after `in`, empty for none
  std::string abstract;  // after `is`, empty for none
  std::vector<CatalogueField> fields;  // its own, in declaration order
  grammar::SourceSpan name_span;
  // Declared in an imported file: its spans are offsets into that file.
  bool imported = false;
};

struct CatalogueAction {
  std::string name;  // quotes removed
  std::vector<std::string> actor_types;
  std::vector<std::string> resource_types;
  std::vector<CatalogueField> context_fields;
};

struct CatalogueRule {
  std::string name;    // as the compiler names it
  std::string effect;  // "allow" or "deny"
  std::size_t index = 0;  // among the file's rules, in file order
  grammar::SourceSpan span;       // the whole rule
  grammar::SourceSpan name_span;  // its name, or its effect keyword when unnamed
  bool named = false;
};

class CompletionCatalogue {
 public:
  // A later declaration of a name replaces an earlier one, as the schema
  // checks read it.
  std::map<std::string, CatalogueType> types;
  std::map<std::string, CatalogueAction> actions;
  std::vector<CatalogueRule> rules;

  const CatalogueType* type(std::string_view name) const;
  // The fields a value of `type_name` has: its own, then those of its
  // abstract type (which replace own fields of the same name); an abstract
  // type's are its own.
  std::vector<CatalogueField> fields_of(std::string_view type_name) const;
  // The declared type of `type_name`'s field `field`, empty when unknown.
  std::string field_type(std::string_view type_name, std::string_view field) const;
};

// `imported`: the programs of the files the document imports, whose
// declarations the document's own replace; their rules are not offered.
CompletionCatalogue build_completion_catalogue(const grammar::Program& program,
                                               const std::vector<const grammar::Program*>& imported = {});

// A declared type reference as written (`Set<String>`, `A | null`).
std::string type_text(const grammar::SchemaTypeRef& type);

// The type a field's declared type names when it is a single entity or
// abstract type of the catalogue; empty otherwise.
std::string entity_type_of(const CompletionCatalogue& catalogue, std::string_view declared);

// Markdown for a type: its kind, parent, abstract type and fields.
std::string describe_type(const CompletionCatalogue& catalogue, const CatalogueType& type);

// The guard type of a path head (`principal`, `actor`, `resource`) from
// `HEAD is T` guards and assertion type parameters: "actor" or "resource"
// keys, as the schema checks use them.
std::string_view guard_key(std::string_view head);

}  // namespace lirn
