// Definition, references and highlights over the name indexes of a
// document, the files it imports and the other open documents.
#include "lirn/ide/references.hpp"

#include <set>

namespace lirn {
namespace {

// Two occurrences name the same thing only when kind, key and declaring file all match, so a type
// key declared in two files stays two separate names for references and highlights.
bool same_name(const NameOccurrence& a, const NameOccurrence& b) {
  return a.kind == b.kind && a.key == b.key && a.declared_in == b.declared_in;
}

// One file searched: its place and its index (owned when made here for an
// imported file, borrowed from its analysis for an open document).
struct SearchedFile {
  std::string uri;
  std::shared_ptr<const std::string> text;
  // Points either into the analysis that owns the index or at `owned`, which keeps an imported
  // file's freshly built index alive as long as this entry and so keeps the pointer valid after
  // the vector is returned.
  const NameIndex* index = nullptr;
  std::shared_ptr<const NameIndex> owned;
};

// Skips imports that produced no program and uris already in `seen`, so each file is indexed at
// most once across all importers.
void add_imports(const DocumentAnalysis& analysis, std::set<std::string>& seen, std::vector<SearchedFile>& out) {
  for (const auto& file : analysis.imported_files()) {
    if (!file->records.program || !seen.insert(file->uri).second) continue;
    // The import is indexed against the importer's visible declarations, so its `declared_in`
    // values match those of the document's own occurrences.
    auto index = std::make_shared<const NameIndex>(build_name_index(*file->records.program, analysis.declarations()));
    out.push_back(SearchedFile{file->uri, file->text, index.get(), index});
  }
}

// The files a search for a type or field looks at, each once: the document,
// the other open documents, then what each of them imports (an open
// document's own analysis is preferred to a copy read through an import).
std::vector<SearchedFile> searched_files(const DocumentAnalysis& analysis,
                                         const std::vector<std::shared_ptr<const DocumentAnalysis>>& others) {
  // The document comes first and borrows its own index, so `owned` stays null.
  std::vector<SearchedFile> out{{analysis.uri(), analysis.shared_text(), &analysis.name_index(), nullptr}};
  // Seeding `seen` with the document's uri drops any copy of it passed in `others`.
  std::set<std::string> seen{analysis.uri()};
  std::vector<const DocumentAnalysis*> open{&analysis};
  for (const auto& other : others) {
    // Null entries and documents without grammar records are skipped; for a repeated uri the first
    // entry is kept.
    if (!other || other->grammar() == nullptr || !seen.insert(other->uri()).second) continue;
    out.push_back(SearchedFile{other->uri(), other->shared_text(), &other->name_index(), nullptr});
    open.push_back(other.get());
  }
  // Imports are added only after every open document, so an open uri is already in `seen`. For
  // example, if A imports B and B is open, B's entry comes from B's own analysis and `add_imports`
  // skips B.
  for (const DocumentAnalysis* each : open) add_imports(*each, seen, out);
  return out;
}

std::optional<NamePlace> type_place(const VisibleDeclarations& declarations, const DeclaredType& type,
                                    const grammar::SourceSpan& span) {
  // A file number outside the visible files yields no place rather than an out-of-range read.
  if (type.file >= declarations.files.size()) return std::nullopt;
  const DeclarationFile& file = declarations.files[type.file];
  return NamePlace{file.uri, file.text, span.start_byte, span.end_byte, true};
}

}  // namespace

std::optional<NamePlace> find_declaration(const DocumentAnalysis& analysis, std::size_t offset) {
  const NameOccurrence* name = analysis.name_index().at(offset);
  if (name == nullptr) return std::nullopt;
  const VisibleDeclarations& declarations = analysis.declarations();
  switch (name->kind) {
    case NameKind::Rule:
      // Rules resolve within this document only. Because the index is sorted by start, a name
      // declared twice resolves to its earlier declaration.
      for (const auto& other : analysis.name_index().occurrences) {
        if (other.declaration && same_name(other, *name)) {
          return NamePlace{analysis.uri(), analysis.shared_text(), other.start, other.end, true};
        }
      }
      return std::nullopt;
    case NameKind::Type: {
      const DeclaredType* type = declarations.find(name->key);
      if (type == nullptr) return std::nullopt;
      return type_place(declarations, *type, type->name_span);
    }
    case NameKind::Field: {
      // Field keys are written `Owner.field`, so `Doc.owner` splits into owner `Doc` and field
      // `owner`.
      const std::size_t dot = name->key.find('.');
      const DeclaredType* owner = declarations.find(std::string_view(name->key).substr(0, dot));
      if (owner == nullptr || owner->fields == nullptr) return std::nullopt;
      const std::string_view field = std::string_view(name->key).substr(dot + 1);
      // Only the owner's own field list is searched, and the first declared field with that name
      // wins.
      for (const auto& declared : *owner->fields) {
        if (declared.name == field) return type_place(declarations, *owner, declared.name_span);
      }
      return std::nullopt;
    }
    case NameKind::ContextField: {
      // A context field resolves only when exactly one action declares the written name; otherwise
      // there is no place.
      const DeclaredActions actions = collect_actions(declarations);
      const auto* action = actions.only_declarer(written_name(*name));
      if (action == nullptr || action->second.file >= declarations.files.size()) return std::nullopt;
      const DeclarationFile& file = declarations.files[action->second.file];
      const grammar::SourceSpan& span = action->second.context_field(written_name(*name))->name_span;
      return NamePlace{file.uri, file.text, span.start_byte, span.end_byte, true};
    }
  }
  return std::nullopt;
}

std::vector<NamePlace> find_references(const DocumentAnalysis& analysis, std::size_t offset, bool include_declaration,
                                       const std::vector<std::shared_ptr<const DocumentAnalysis>>& others) {
  std::vector<NamePlace> out;
  const NameOccurrence* name = analysis.name_index().at(offset);
  // Rules search just this document; every other kind searches the files gathered by
  // `searched_files`.
  if (name == nullptr) return out;
  // A rule is known in its own file only.
  const auto files = name->kind == NameKind::Rule
                         ? std::vector<SearchedFile>{{analysis.uri(), analysis.shared_text(), &analysis.name_index(), nullptr}}
                         : searched_files(analysis, others);
  for (const auto& file : files) {
    for (const auto& other : file.index->occurrences) {
      // With `include_declaration` false, declaring occurrences are dropped; any kept place still
      // carries its declaration flag.
      if (!same_name(other, *name) || (other.declaration && !include_declaration)) continue;
      out.push_back(NamePlace{file.uri, file.text, other.start, other.end, other.declaration});
    }
  }
  return out;
}

std::vector<Highlight> document_highlights(const DocumentAnalysis& analysis, std::size_t offset) {
  std::vector<Highlight> out;
  const NameIndex& index = analysis.name_index();
  const NameOccurrence* name = index.at(offset);
  if (name == nullptr) return out;
  for (const auto& other : index.occurrences) {
    if (!same_name(other, *name)) continue;
    // Highlights stay within this document: declarations show as Write, and every other occurrence
    // of the name shows as Read.
    out.push_back(Highlight{other.start, other.end, other.declaration ? HighlightKind::Write : HighlightKind::Read});
  }
  return out;
}

}  // namespace lirn
