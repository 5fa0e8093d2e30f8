// Imports followed: the files a Lirn document's `import "path";` statements
// name, read through a resolver that the caller supplies (the server reads
// open documents first, then the disk; this layer does no I/O), and the
// declarations (mod blocks, abstract types) that the document sees through
// them. Pure functions over their inputs; the results are immutable and may
// be shared between threads.
#pragma once

#include <atomic>
#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <tl/expected.hpp>

#include "lirn/ide/test_stage_cache.hpp"
#include "lirn/ide/types.hpp"
#include "lirn/syntax/grammar/program.hpp"
#include "lirn/syntax/schema.hpp"

namespace lirn {

class DocumentAnalysis;
struct ImportedFile;

// A file an import names: where it lives (its URI, the key the editor and the
// server use for it) and its text.
struct ImportSource {
  std::string uri;
  std::shared_ptr<const std::string> text;
  // The file already parsed (parse_imported_file of this URI and text) when
  // the resolver keeps parses between analyses; null to parse it here.
  std::shared_ptr<const ImportedFile> parsed = nullptr;
};

// Reads the file that an import names. Implementations must be thread-safe:
// analyses of several documents run at once.
class ImportResolver {
 public:
  virtual ~ImportResolver() = default;
  // The file `path` (the import's string, quotes removed) names relative to
  // the document `importer_uri`, or why it cannot be read ("no such file").
  virtual tl::expected<ImportSource, std::string> resolve(const std::string& importer_uri,
                                                          const std::string& path) const = 0;
};

// One file reached through imports, parsed once for the document that reached it.
struct ImportedFile {
  std::string uri;
  std::shared_ptr<const std::string> text;
  grammar::GrammarParse records;
  // The same declarations as the hand-written parser reads them, for the
  // schema checks (empty when that parser refuses the file).
  std::vector<ModuleDef> modules;
};

// Parses a file reached through imports, for both readers.
std::shared_ptr<const ImportedFile> parse_imported_file(std::string uri, std::shared_ptr<const std::string> text);

// How far imports are followed: a chain deeper than this, or more files
// than the second bound, is cut with a diagnostic instead of being read.
inline constexpr std::size_t kMaxImportDepth = 16;
inline constexpr std::size_t kMaxImportedFiles = 128;

struct FollowedImports {
  // Every file reached, each once, in the order first reached.
  std::vector<std::shared_ptr<const ImportedFile>> files;
  // Problems placed on the document's own import strings: an unreadable
  // file, a cycle, a chain too long.
  std::vector<Diagnostic> diagnostics;
};

// Follows the imports of the document `uri` (its `text` and the records
// parsed from it), depth first, never entering a file twice. Stops early
// (with what it has) when `cancel` turns true.
FollowedImports follow_imports(const std::string& uri, std::string_view text, const grammar::GrammarParse& records,
                               const ImportResolver& resolver, const std::atomic<bool>* cancel = nullptr);

// The schema declarations of every followed file, in the order reached,
// for the schema checks of the importing document.
std::vector<ModuleDef> imported_modules(const FollowedImports& imports);

// The inline tests of a document that imports declarations: its `is`
// checks compile against the imported types too (its own replacing them).
// An earlier revision's decisions are reused as for any document: a rule's
// key covers the shapes of the types it checks, imported or not, so a
// changed imported type compiles that rule again.
InlineTestAnalysis analyse_inline_tests_with_imports(const grammar::GrammarParse& parse, std::string_view text,
                                                     const std::vector<ModuleDef>& imported_modules,
                                                     const TestStageCache& previous = TestStageCache{});

enum class DeclaredTypeKind { Actor, Resource, Abstract };

// A file whose declarations a document sees: the document itself or one it imports.
struct DeclarationFile {
  std::string uri;
  std::shared_ptr<const std::string> text;
  const grammar::Program* program = nullptr;
};

// An entity or abstract type declaration as written.
struct DeclaredType {
  std::string name;
  DeclaredTypeKind kind = DeclaredTypeKind::Abstract;
  std::vector<std::string> traits;  // the abstract type after `is`, if any
  const std::vector<grammar::SchemaField>* fields = nullptr;
  grammar::SourceSpan name_span;
  std::size_t file = 0;  // index into VisibleDeclarations::files
};

// Where a field of a type is declared: on the type itself or on one of its
// abstract types (whose declaration wins, as in the schema checks).
struct DeclaredField {
  const DeclaredType* owner = nullptr;
  const grammar::SchemaField* field = nullptr;
};

// The entity and abstract types a document sees: those of its imports (in
// the order reached) and then its own, a later declaration of a name
// replacing an earlier one.
struct VisibleDeclarations {
  std::vector<DeclarationFile> files;  // [0] is the document itself
  std::map<std::string, DeclaredType, std::less<>> types;

  const DeclaredType* find(std::string_view name) const;
  // The field `name` of the type `type_name`, own or from its abstract type.
  DeclaredField field(std::string_view type_name, std::string_view name) const;
  // Every field of a type, own and inherited, by name.
  std::map<std::string, DeclaredField> fields_of(std::string_view type_name) const;
};

// The declarations visible to a Lirn document's analysis (kept with it;
// empty for other kinds of files).
const VisibleDeclarations& visible_declarations(const DocumentAnalysis& analysis);

VisibleDeclarations collect_declarations(std::vector<DeclarationFile> files);

}  // namespace lirn
