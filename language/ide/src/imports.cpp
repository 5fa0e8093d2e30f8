// Following imports and the declarations seen through them.
#include "lirn/ide/imports.hpp"

#include <algorithm>
#include <set>

#include "lirn/ide/document_analysis.hpp"
#include "lirn/syntax/parser.hpp"
#include "lirn/text/positions.hpp"

namespace lirn {
namespace {

// A null flag means the walk is never cancelled.
bool cancelled(const std::atomic<bool>* cancel) { return cancel != nullptr && cancel->load(); }

// Returns the value of one hex digit, or -1 for any other byte.
int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The last segment of a URI, which is what an author recognises in a
// message: as the file is named, not as the URI escapes it ("a b.lirn",
// not "a%20b.lirn").
std::string file_name(std::string_view uri) {
  const std::size_t slash = uri.find_last_of('/');
  const std::string_view name = slash == std::string_view::npos ? uri : uri.substr(slash + 1);
  std::string out;
  for (std::size_t i = 0; i < name.size(); ++i) {
    // An escape needs two hex digits after the '%'; a '%' without them is kept as it is. For
    // example, "a%20b.lirn" becomes "a b.lirn".
    if (name[i] == '%' && i + 2 < name.size() && hex_digit(name[i + 1]) >= 0 && hex_digit(name[i + 2]) >= 0) {
      out += static_cast<char>(hex_digit(name[i + 1]) * 16 + hex_digit(name[i + 2]));
      i += 2;
    } else {
      out += name[i];
    }
  }
  return out;
}

// The byte span becomes a line and column range through byte_offset_to_position, and the problem
// is reported as an error.
Diagnostic import_problem(std::string_view text, const grammar::SourceSpan& span, std::string message) {
  Diagnostic diagnostic;
  diagnostic.range = Range{byte_offset_to_position(text, span.start_byte), byte_offset_to_position(text, span.end_byte)};
  diagnostic.severity = DiagnosticSeverity::Error;
  diagnostic.source = "lirn";
  diagnostic.message = std::move(message);
  return diagnostic;
}

// Lists the top-level imports in source order. The pointers refer into `records`, which must
// outlive the result.
std::vector<const grammar::ImportDef*> imports_of(const grammar::GrammarParse& records) {
  std::vector<const grammar::ImportDef*> out;
  if (!records.program) return out;
  for (const auto& item : records.program->items) {
    if (const auto* import = std::get_if<grammar::TopLevelItem::Import>(&item.node)) out.push_back(&import->def);
  }
  return out;
}

// One walk over the import graph from one document. `chain` holds the
// files from the document down to the one being read, so an import naming
// any of them closes a cycle.
class ImportWalk {
 public:
  ImportWalk(const ImportResolver& resolver, const std::atomic<bool>* cancel) : resolver_(resolver), cancel_(cancel) {}

  // The document goes into both chain_ and seen_ before any import is entered, so a file importing
  // itself, directly or through others, is reported as a cycle. Each problem is reported on the
  // path string of the top-level import it came from. out_ is moved out at the end, so a walk runs
  // once.
  FollowedImports run(const std::string& uri, std::string_view text, const grammar::GrammarParse& records) {
    chain_.push_back(uri);
    seen_.insert(uri);
    for (const grammar::ImportDef* import : imports_of(records)) {
      if (cancelled(cancel_)) break;
      const std::string path = grammar::string_value(import->path);
      if (auto problem = enter(uri, path, 0)) out_.diagnostics.push_back(import_problem(text, import->path_span, *problem));
    }
    return std::move(out_);
  }

 private:
  // Reads the file `path` names from `importer` and everything it imports.
  // Gives the problem to report on the document's own import string, if any.
  std::optional<std::string> enter(const std::string& importer, const std::string& path, std::size_t depth) {
    auto source = resolver_.resolve(importer, path);
    if (!source) {
      // A file further down reports its own unreadable imports when opened.
      if (depth == 0) return "Cannot read imported file: " + path + " (" + source.error() + ")";
      return std::nullopt;
    }
    // The message lists the chain from the first occurrence of the repeated file. For example,
    // with the chain [doc, a.lirn] and a.lirn importing doc, it reads "Import cycle: doc -> a.lirn
    // -> doc".
    if (const auto at = std::find(chain_.begin(), chain_.end(), source->uri); at != chain_.end()) {
      std::string message = "Import cycle: ";
      for (auto it = at; it != chain_.end(); ++it) message += file_name(*it) + " -> ";
      return message + file_name(source->uri);
    }
    // A file reached a second time through another branch is read once and not reported, so a
    // shared dependency is not a cycle.
    if (!seen_.insert(source->uri).second) return std::nullopt;  // reached before, by another way
    // The limits are checked before the file is added, so out_.files never holds more than
    // kMaxImportedFiles entries.
    if (depth + 1 > kMaxImportDepth || out_.files.size() >= kMaxImportedFiles) {
      return "Imports nest too deep: " + path + " is not read (at most " + std::to_string(kMaxImportDepth) +
             " levels and " + std::to_string(kMaxImportedFiles) + " files)";
    }
    // Uses a parse the resolver already holds, and otherwise parses the text now.
    auto file = source->parsed ? source->parsed : parse_imported_file(source->uri, source->text);
    out_.files.push_back(file);
    // The file stays on the chain only while its own imports are walked, so that a cycle is found
    // only along the current path.
    chain_.push_back(file->uri);
    std::optional<std::string> problem;
    for (const grammar::ImportDef* import : imports_of(file->records)) {
      if (cancelled(cancel_)) break;
      auto inner = enter(file->uri, grammar::string_value(import->path), depth + 1);
      // Only the first problem from below is kept; it bubbles up to the top-level import string.
      if (inner && !problem) problem = std::move(inner);
    }
    chain_.pop_back();
    return problem;
  }

  // The resolver is held by reference and must outlive the walk.
  const ImportResolver& resolver_;
  const std::atomic<bool>* cancel_;
  std::vector<std::string> chain_;
  // Every file entered so far in this walk, across all branches.
  std::set<std::string> seen_;
  // Files are added in the order they are first reached, each one before the files it imports.
  FollowedImports out_;
};

// Collects the entity and abstract types of every module. A later declaration with the same name
// replaces an earlier one through insert_or_assign. Only an entity's `is` clause adds a trait. The
// stored fields and spans point into `program`, which must outlive the result.
void add_types(VisibleDeclarations& out, const grammar::Program& program, std::size_t file) {
  for (const auto& item : program.items) {
    const auto* mod = std::get_if<grammar::TopLevelItem::Mod>(&item.node);
    if (mod == nullptr) continue;
    for (const auto& mod_item : mod->def.items) {
      DeclaredType type;
      type.file = file;
      if (const auto* entity = std::get_if<grammar::ModItem::Entity>(&mod_item.node)) {
        type.name = entity->def.name.value;
        type.kind = std::holds_alternative<grammar::EntityKind::Actor>(entity->def.kind.node) ? DeclaredTypeKind::Actor
                                                                                            : DeclaredTypeKind::Resource;
        if (entity->def.is_clause) type.traits.push_back(entity->def.is_clause->trait_name);
        type.fields = &entity->def.fields;
        type.name_span = entity->def.name.span;
      } else if (const auto* abstract_def = std::get_if<grammar::ModItem::Abstract>(&mod_item.node)) {
        type.name = abstract_def->def.name.value;
        type.fields = &abstract_def->def.fields;
        type.name_span = abstract_def->def.name.span;
      } else {
        continue;
      }
      out.types.insert_or_assign(type.name, std::move(type));
    }
  }
}

// Searches only the type's own field list; inherited fields are not searched here.
const grammar::SchemaField* own_field(const DeclaredType& type, std::string_view name) {
  if (type.fields == nullptr) return nullptr;
  for (const auto& field : *type.fields) {
    if (field.name == name) return &field;
  }
  return nullptr;
}

}  // namespace

// Keeps both views of the file: the grammar records and the parsed modules. The modules stay empty
// when Parser::parse fails.
std::shared_ptr<const ImportedFile> parse_imported_file(std::string uri, std::shared_ptr<const std::string> text) {
  auto file = std::make_shared<ImportedFile>();
  file->uri = std::move(uri);
  file->text = std::move(text);
  file->records = grammar::parse_grammar(*file->text);
  if (auto program = Parser::parse(*file->text)) file->modules = std::move(program->modules);
  return file;
}

FollowedImports follow_imports(const std::string& uri, std::string_view text, const grammar::GrammarParse& records,
                               const ImportResolver& resolver, const std::atomic<bool>* cancel) {
  return ImportWalk(resolver, cancel).run(uri, text, records);
}

// Concatenates modules in file order, each file in the order the walk first reached it.
std::vector<ModuleDef> imported_modules(const FollowedImports& imports) {
  std::vector<ModuleDef> out;
  for (const auto& file : imports.files) out.insert(out.end(), file->modules.begin(), file->modules.end());
  return out;
}

InlineTestAnalysis analyse_inline_tests_with_imports(const grammar::GrammarParse& parse, std::string_view text,
                                                     const std::vector<ModuleDef>& imported_modules,
                                                     const TestStageCache& previous) {
  // If the text with tests does not parse, the analysis falls back to the text alone and the
  // imported modules are not used.
  auto program = Parser::parse_with_tests(text);
  if (!program) return analyse_inline_tests(parse, text, previous);
  // Imported modules are placed before the document's own modules.
  program->modules.insert(program->modules.begin(), imported_modules.begin(), imported_modules.end());
  return analyse_inline_tests(parse, *program, previous);
}

// File 0 is the document and the rest are its imports; the stored index records which file
// declared each type.
VisibleDeclarations collect_declarations(std::vector<DeclarationFile> files) {
  VisibleDeclarations out;
  out.files = std::move(files);
  // Imports first, so the document's own declarations replace theirs.
  for (std::size_t i = 1; i < out.files.size(); ++i) {
    if (out.files[i].program != nullptr) add_types(out, *out.files[i].program, i);
  }
  if (!out.files.empty() && out.files[0].program != nullptr) add_types(out, *out.files[0].program, 0);
  return out;
}

const DeclaredType* VisibleDeclarations::find(std::string_view name) const {
  const auto it = types.find(name);
  return it == types.end() ? nullptr : &it->second;
}

// Traits are checked in order before the type's own fields, so the first abstract trait that has
// the field supplies it. An unknown type or field gives an empty DeclaredField.
DeclaredField VisibleDeclarations::field(std::string_view type_name, std::string_view name) const {
  const DeclaredType* type = find(type_name);
  if (type == nullptr) return {};
  // An abstract type's field replaces an own field of the same name.
  for (const auto& trait : type->traits) {
    if (const DeclaredType* abstract_def = find(trait); abstract_def && abstract_def->kind == DeclaredTypeKind::Abstract) {
      if (const auto* found = own_field(*abstract_def, name)) return {abstract_def, found};
    }
  }
  if (const auto* found = own_field(*type, name)) return {type, found};
  return {};
}

// Own fields go in first and trait fields overwrite any with the same name, which matches the
// precedence in field(). A trait that is not a known abstract type with fields is skipped. The map
// is ordered by field name.
std::map<std::string, DeclaredField> VisibleDeclarations::fields_of(std::string_view type_name) const {
  std::map<std::string, DeclaredField> out;
  const DeclaredType* type = find(type_name);
  if (type == nullptr) return out;
  if (type->fields != nullptr) {
    for (const auto& field : *type->fields) out.insert_or_assign(field.name, DeclaredField{type, &field});
  }
  for (const auto& trait : type->traits) {
    const DeclaredType* abstract_def = find(trait);
    if (abstract_def == nullptr || abstract_def->kind != DeclaredTypeKind::Abstract || abstract_def->fields == nullptr) {
      continue;
    }
    for (const auto& field : *abstract_def->fields) out.insert_or_assign(field.name, DeclaredField{abstract_def, &field});
  }
  return out;
}

const VisibleDeclarations& DocumentAnalysis::declarations() const {
  // Built lazily once under std::call_once, so concurrent first calls build it only once. The
  // document comes first and its imported files follow in imported_files_ order; the stored
  // program pointers refer to records that this analysis and its imported files keep.
  std::call_once(declarations_once_, [this] {
    std::vector<DeclarationFile> files;
    const grammar::GrammarParse* records = grammar();
    files.push_back({uri_, text_, records && records->program ? &*records->program : nullptr});
    for (const auto& file : imported_files_) {
      files.push_back({file->uri, file->text, file->records.program ? &*file->records.program : nullptr});
    }
    declarations_ = std::make_shared<const VisibleDeclarations>(collect_declarations(std::move(files)));
  });
  return *declarations_;
}

// The declarations of a document together with its imports.
const VisibleDeclarations& visible_declarations(const DocumentAnalysis& analysis) { return analysis.declarations(); }

}  // namespace lirn
