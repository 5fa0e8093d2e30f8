// Everything the editor features know about one revision of one document,
// built once and then shared read-only by every request on that revision:
// the text, the tree-sitter tree, the grammar records, the diagnostics (with
// the coverage warnings of the inline tests), the test results, and, made on
// first use, the outline, the colouring, the quick fixes and the formatted
// text. Requests read it instead of parsing the text again. Thread-safe: the
// parts made on first use are made exactly once.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <tl/expected.hpp>

#include "lirn/ide/code_actions.hpp"
#include "lirn/ide/code_lens.hpp"
#include "lirn/ide/folding_ranges.hpp"
#include "lirn/ide/document_kind.hpp"
#include "lirn/ide/inline_tests.hpp"
#include "lirn/ide/program_pieces.hpp"
#include "lirn/ide/semantic_token_cache.hpp"
#include "lirn/ide/semantic_tokens.hpp"
#include "lirn/ide/test_stage_cache.hpp"
#include "lirn/ide/types.hpp"
#include "lirn/syntax/grammar/program.hpp"

namespace lirn {

class ImportResolver;
struct ImportedFile;
struct VisibleDeclarations;
struct NameIndex;
class CompletionCatalogue;
class OutlineWriter;

// Above this size, or with more top-level items than this (a Lirn file's
// rules, tests, asserts and mod blocks), a document gets only its syntax
// errors, and one Information diagnostic saying so. A full analysis holds
// its tree, records, diagnostics and test results, 40 to 80 times the text
// for policy files (more per item than per byte); within both bounds the
// server's peak stays under 20 times the text plus 30 MiB whatever the
// editor asks, above them it would not.
inline constexpr std::size_t kFullAnalysisMaxBytes = std::size_t{800} << 10;
inline constexpr std::size_t kFullAnalysisMaxItems = 6500;

// A tree-sitter tree shared between the analysis that parsed it and the
// next one, which parses its text incrementally from an edited copy.
using SharedTree = std::shared_ptr<TSTree>;
SharedTree share_tree(TSTree* tree);

// An analysis's grammar records, kept after it for the next revision's
// analysis, which takes them apart once nothing else holds them.
using SharedRecords = std::shared_ptr<grammar::GrammarParse>;

// What one range replacement does to a tree's text, in the bytes and
// (row, byte column) points tree-sitter counts: `before` is the text before
// the edit, whose bytes [start, end) become `replacement`.
TSInputEdit describe_edit(std::string_view before, std::size_t start, std::size_t end,
                          std::string_view replacement);

struct AnalysisInput {
  std::string uri;
  std::shared_ptr<const std::string> text;
  std::uint64_t revision = 0;
  // The tree of an earlier text with every edit since applied by
  // ts_tree_edit; null to parse from scratch. The analysis takes it over.
  SharedTree edited_tree;
  // The edits applied to `edited_tree`, in order, and the records of its
  // text: the records of the items no edit touched are reused.
  std::vector<TSInputEdit> edits;
  SharedRecords previous_records;
  // What the inline tests of an earlier revision decided: only the rules
  // and tests that changed since are evaluated again.
  TestStageCache previous_tests;
  // The hand-written parser's reading of the document, kept across
  // revisions and renewed by the analysis (null: parse the whole text). The
  // analysis holds it alone while it runs.
  std::shared_ptr<ProgramPieces> program_pieces;
  // The document's colouring kept across revisions (null: colour afresh).
  std::shared_ptr<SemanticTokenCache> token_cache;
  // Set when the text has been replaced and the result is no longer wanted.
  const std::atomic<bool>* cancel = nullptr;
  // Reads the files that `import` statements name; null follows none.
  std::shared_ptr<const ImportResolver> imports;
};

class DocumentAnalysis {
 public:
  std::string_view text() const { return *text_; }
  const std::shared_ptr<const std::string>& shared_text() const { return text_; }
  const std::string& uri() const { return uri_; }
  std::uint64_t revision() const { return revision_; }
  DocumentKind kind() const { return kind_; }
  // True when the text was too large for more than its syntax errors.
  bool degraded() const { return degraded_; }

  // The Lirn tree (null for Cedar files and degraded analyses, which parse
  // in pieces) and its records (absent for both).
  const TSTree* tree() const { return tree_.get(); }
  const SharedTree& shared_tree() const { return tree_; }
  const grammar::GrammarParse* grammar() const { return grammar_.get(); }
  // For the store only: the records to hand to the next revision's analysis
  // (see AnalysisInput::previous_records). Read them through grammar().
  const SharedRecords& records_for_next() const { return grammar_; }

  // The whole list the editor shows: the document's diagnostics followed by
  // the tests' coverage warnings.
  const std::vector<Diagnostic>& diagnostics() const { return diagnostics_; }
  // The parameters of `lirn/testResults` for a Lirn file, null otherwise.
  // Made on each call, never kept: a large file's are megabytes of JSON
  // values, and the publisher writes its text from test_run() instead.
  Json test_results() const;
  // True for a Lirn file whose tests were run (or found unable to run).
  bool ran_tests() const { return ran_tests_; }
  // For the next revision's analysis (see AnalysisInput::previous_tests).
  const TestStageCache& test_cache() const { return test_cache_; }
  // What this revision's inline tests gave; absent when they did not run.
  const std::optional<InlineTestRun>& test_run() const { return test_run_; }

  // The outline, the formatted text, the code lenses and the folding
  // ranges are made on each call and never kept: an editor asks for each
  // once per revision, and a large file's are megabytes that the analysis
  // would otherwise hold until the next keystroke.
  std::vector<DocumentSymbol> symbols() const;
  // The same handed to `out` as it is made (see OutlineWriter).
  void write_symbols(OutlineWriter& out) const;
  // Lines at "\n", start and length in bytes, in document order.
  const std::vector<SemanticToken>& semantic_tokens() const { return *shared_semantic_tokens(); }
  // The same, shared, for a holder that outlives the analysis (the last
  // colouring sent, kept for the editor's next delta).
  const SharedTokens& shared_semantic_tokens() const;
  const std::vector<LspCodeAction>& code_actions() const;
  // The formatted text, or why the formatter refuses the document.
  tl::expected<std::string, std::string> formatted() const;
  // What the file declares (types, fields, actions, rules), for completion
  // and hover; empty when there are no records (completion_catalogue.cpp).
  const CompletionCatalogue& completion_catalogue() const;
  // The same, shared, for a holder that outlives the analysis.
  std::shared_ptr<const CompletionCatalogue> shared_completion_catalogue() const;

  // The tree of the grammar that reads the document: the Lirn tree, or a
  // Cedar policy or schema tree parsed on first use; null for degraded
  // analyses. (document_analysis_structure.cpp, as the two below.)
  const TSTree* syntax_tree() const;
  // Above each test its last result, above each rule its coverage, from
  // this revision's test run; empty for Cedar files.
  std::vector<CodeLensItem> code_lenses() const;
  std::vector<FoldingRegion> folding_ranges() const;
  // The files the imports reached (imports.hpp), in the order reached.
  const std::vector<std::shared_ptr<const ImportedFile>>& imported_files() const { return imported_files_; }
  // Made on first use: the types seen here and through the imports
  // (imports.cpp), and where each name is written (references_index.cpp).
  const VisibleDeclarations& declarations() const;
  const NameIndex& name_index() const;
  // Makes the name index ahead of the first request that reads it, unless
  // `stale` turns true on the way (a newer text arrived): then nothing is
  // kept, and a request that still reads this revision makes it whole.
  void prepare_name_index(const std::function<bool()>& stale) const;

 private:
  friend std::shared_ptr<const DocumentAnalysis> analyse_document(AnalysisInput input);
  SharedTokens lirn_tokens() const;
  friend bool analyse_lirn(DocumentAnalysis& out, AnalysisInput& input);

  std::shared_ptr<const std::string> text_;
  std::string uri_;
  std::uint64_t revision_ = 0;
  DocumentKind kind_ = DocumentKind::Lirn;
  bool degraded_ = false;
  SharedTree tree_;
  SharedRecords grammar_;
  std::shared_ptr<SemanticTokenCache> token_cache_;
  std::vector<Diagnostic> diagnostics_;
  // What the inline tests gave, when they ran (test_results() from it).
  bool ran_tests_ = false;
  std::optional<InlineTestRun> test_run_;
  TestStageCache test_cache_;

  mutable std::once_flag tokens_once_, actions_once_;
  mutable SharedTokens tokens_;
  mutable std::vector<LspCodeAction> actions_;

  // Every rule, uncovered, when no test ran: what the code lenses show then.
  std::vector<RuleCoverage> uncovered_;
  mutable std::once_flag cedar_tree_once_;
  mutable SharedTree cedar_tree_;
  std::vector<std::shared_ptr<const ImportedFile>> imported_files_;
  mutable std::once_flag declarations_once_;
  mutable std::shared_ptr<const VisibleDeclarations> declarations_;
  // Not a once_flag: a preparation given up must leave the index unmade.
  mutable std::mutex names_mutex_;
  mutable std::shared_ptr<const NameIndex> names_;
  mutable std::once_flag catalogue_once_;
  mutable std::shared_ptr<const CompletionCatalogue> catalogue_;
};

// Analyses one revision. Null when `input.cancel` turned true on the way.
std::shared_ptr<const DocumentAnalysis> analyse_document(AnalysisInput input);

}  // namespace lirn
