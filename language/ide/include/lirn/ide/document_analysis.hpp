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
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <tl/expected.hpp>

#include "lirn/ide/code_actions.hpp"
#include "lirn/ide/document_kind.hpp"
#include "lirn/ide/semantic_tokens.hpp"
#include "lirn/ide/test_stage_cache.hpp"
#include "lirn/ide/types.hpp"
#include "lirn/syntax/grammar/program.hpp"

namespace lirn {

class CompletionCatalogue;

// Above this size a document gets only its syntax errors, and one
// Information diagnostic saying so: the full analysis holds several times
// the text in records and test results, which for a text of many megabytes
// would take more memory than an editor session should.
inline constexpr std::size_t kFullAnalysisMaxBytes = std::size_t{4} << 20;

// A tree-sitter tree shared between the analysis that parsed it and the
// next one, which parses its text incrementally from an edited copy.
using SharedTree = std::shared_ptr<TSTree>;
SharedTree share_tree(TSTree* tree);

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
  // What the inline tests of an earlier revision decided: only the rules
  // and tests that changed since are evaluated again.
  TestStageCache previous_tests;
  // Set when the text has been replaced and the result is no longer wanted.
  const std::atomic<bool>* cancel = nullptr;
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
  const grammar::GrammarParse* grammar() const { return grammar_ ? &*grammar_ : nullptr; }

  // The whole list the editor shows: the document's diagnostics followed by
  // the tests' coverage warnings.
  const std::vector<Diagnostic>& diagnostics() const { return diagnostics_; }
  // The parameters of `lirn/testResults` for a Lirn file, null otherwise.
  const Json& test_results() const { return test_results_; }
  // For the next revision's analysis (see AnalysisInput::previous_tests).
  const TestStageCache& test_cache() const { return test_cache_; }

  // Made on first use, once.
  const std::vector<DocumentSymbol>& symbols() const;
  // Lines at "\n", start and length in bytes, in document order.
  const std::vector<SemanticToken>& semantic_tokens() const;
  const std::vector<LspCodeAction>& code_actions() const;
  // The formatted text, or why the formatter refuses the document.
  const tl::expected<std::string, std::string>& formatted() const;
  // What the file declares (types, fields, actions, rules), for completion
  // and hover; empty when there are no records (completion_catalogue.cpp).
  const CompletionCatalogue& completion_catalogue() const;

 private:
  friend std::shared_ptr<const DocumentAnalysis> analyse_document(AnalysisInput input);
  friend bool analyse_lirn(DocumentAnalysis& out, AnalysisInput& input);

  std::shared_ptr<const std::string> text_;
  std::string uri_;
  std::uint64_t revision_ = 0;
  DocumentKind kind_ = DocumentKind::Lirn;
  bool degraded_ = false;
  SharedTree tree_;
  std::optional<grammar::GrammarParse> grammar_;
  std::vector<Diagnostic> diagnostics_;
  Json test_results_;
  TestStageCache test_cache_;

  mutable std::once_flag symbols_once_, tokens_once_, actions_once_, formatted_once_;
  mutable std::vector<DocumentSymbol> symbols_;
  mutable std::vector<SemanticToken> tokens_;
  mutable std::vector<LspCodeAction> actions_;
  mutable tl::expected<std::string, std::string> formatted_;
  mutable std::once_flag catalogue_once_;
  mutable std::shared_ptr<const CompletionCatalogue> catalogue_;
};

// Analyses one revision. Null when `input.cancel` turned true on the way.
std::shared_ptr<const DocumentAnalysis> analyse_document(AnalysisInput input);

}  // namespace lirn
