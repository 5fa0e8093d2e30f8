// Names and where they are written, for go to definition, find references
// and document highlight in Lirn files: rules (headers and `expect`
// entries), entity and abstract types (declarations, `is` guards and
// clauses, field and action types, assert type parameters) and fields
// (declarations, and every path that reads one under a known guard), and
// the context fields of actions (declarations, tests' `context` keys and
// `context.f` reads, where only one action declares the field). An
// index per file is made once from the grammar records of its analysis;
// the queries are pure functions over analyses, thread-safe.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "lirn/ide/document_analysis.hpp"
#include "lirn/ide/imports.hpp"

namespace lirn {

enum class NameKind : std::uint8_t { Rule, Type, Field, ContextField };

// One place a name is written: its bytes in the file's text (for a rule
// named by a string, the bytes between the quotes).
// An index holds tens of thousands of these, so the members are laid out
// to leave no padding between them.
struct NameOccurrence {
  // Rules: the rule's name. Types: the type's name. Fields: the declaring
  // type's name, "." and the field's name. Context fields: the action's
  // name, "." and the field's name (the field's name is after the last dot).
  std::string key;
  // The URI of the file whose declaration the name refers to (empty for
  // rules, which live in their own file's scope), so equal keys in two files
  // that see different declarations are told apart. It views the URI held
  // by the declarations the index was built from, which live as long as the
  // analysis that owns the index: an index holds tens of thousands of these.
  std::string_view declared_in;
  std::uint32_t start = 0;
  std::uint32_t end = 0;
  NameKind kind = NameKind::Rule;
  bool declaration = false;
};

// Every named place of one file, in text order.
struct NameIndex {
  // A deque: it grows without moving what it holds or keeping as much again
  // in spare room, and a large file's index is megabytes.
  std::deque<NameOccurrence> occurrences;

  // The occurrence whose name holds `offset` or ends just before it (a
  // cursor after a word still names it).
  const NameOccurrence* at(std::size_t offset) const;
};

// The name a field or context field occurrence gives its field (its key
// after the last dot); the key itself for rules and types.
std::string_view written_name(const NameOccurrence& name);

// The actions visible to a document, by name (a later file's declaration
// replaces an earlier one's, as for types): the entity types each applies
// to and its context fields.
struct DeclaredAction {
  std::size_t file = 0;  // index into VisibleDeclarations::files
  std::vector<std::string> actor_types;
  std::vector<std::string> resource_types;
  std::vector<const grammar::SchemaField*> context_fields;  // borrowed from the file's records

  const grammar::SchemaField* context_field(std::string_view name) const;
};
struct DeclaredActions {
  using Entry = std::pair<const std::string, DeclaredAction>;
  DeclaredActions() = default;
  // Moved, never copied: context_declarers points into by_name.
  DeclaredActions(DeclaredActions&&) = default;
  DeclaredActions& operator=(DeclaredActions&&) = default;
  DeclaredActions(const DeclaredActions&) = delete;
  DeclaredActions& operator=(const DeclaredActions&) = delete;

  std::map<std::string, DeclaredAction, std::less<>> by_name;
  // Each context field's name and the one action that declares it (null
  // when several do).
  std::map<std::string, const Entry*, std::less<>> context_declarers;

  // The one action whose context declares `field`; none when no action or
  // several do (a read of `context.field` could then mean any of them).
  const Entry* only_declarer(std::string_view field) const;
};
DeclaredActions collect_actions(const VisibleDeclarations& declarations);

// The index of one file's records, its names resolved against `declarations`.
NameIndex build_name_index(const grammar::Program& program, const VisibleDeclarations& declarations);
// The same, given up (nothing) once `stop` turns true; asked now and then.
std::optional<NameIndex> build_name_index(const grammar::Program& program, const VisibleDeclarations& declarations,
                                          const std::function<bool()>& stop);

// A place in some file: its URI and text (to place it in the editor's
// unit), and the bytes.
struct NamePlace {
  std::string uri;
  std::shared_ptr<const std::string> text;
  std::size_t start = 0;
  std::size_t end = 0;
  bool declaration = false;
  friend bool operator==(const NamePlace& a, const NamePlace& b) {
    return a.uri == b.uri && a.start == b.start && a.end == b.end && a.declaration == b.declaration;
  }
};

// Where the name at `offset` of the analysed document is declared; for a
// type or field, possibly in an imported file.
std::optional<NamePlace> find_declaration(const DocumentAnalysis& analysis, std::size_t offset);

// Every place written with the same name as the one at `offset`, searched in
// the analysed document, the files it imports and the `others` (other open
// documents, and what they import) that see the same declaration. Each file
// once, the analysed document first, then in text order per file.
std::vector<NamePlace> find_references(const DocumentAnalysis& analysis, std::size_t offset, bool include_declaration,
                                       const std::vector<std::shared_ptr<const DocumentAnalysis>>& others = {});

enum class HighlightKind { Text = 1, Read = 2, Write = 3 };

struct Highlight {
  std::size_t start = 0;
  std::size_t end = 0;
  HighlightKind kind = HighlightKind::Text;
  friend bool operator==(const Highlight&, const Highlight&) = default;
};

// The places of the analysed document with the name at `offset`: the
// declaration as written to, the others as read.
std::vector<Highlight> document_highlights(const DocumentAnalysis& analysis, std::size_t offset);

}  // namespace lirn
