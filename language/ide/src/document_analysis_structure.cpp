// The analysis's views of the document's structure: the Cedar trees, made on
// first use, and the code lenses and folding ranges, made on each call.
#include "lirn/cedar/cedar_grammar.hpp"
#include "lirn/cedar/cedar_schema_grammar.hpp"
#include "lirn/ide/document_analysis.hpp"

namespace lirn {

const TSTree* DocumentAnalysis::syntax_tree() const {
  if (degraded_) return nullptr;
  if (kind_ == DocumentKind::Lirn) return tree_.get();
  // Cedar diagnostics read the text with their own parsers; the tree is
  // wanted only by the features that walk it, so it is parsed when first
  // asked for.
  std::call_once(cedar_tree_once_, [this] {
    const TSLanguage* language = kind_ == DocumentKind::CedarSchema ? tree_sitter_cedarschema() : tree_sitter_cedar();
    if (TSTree* tree = grammar::detail::parse_tree(language, text())) cedar_tree_ = share_tree(tree);
  });
  return cedar_tree_.get();
}

std::vector<CodeLensItem> DocumentAnalysis::code_lenses() const {
  if (!grammar_) return {};
  return lirn::code_lenses(*grammar_, test_run_ ? *test_run_ : InlineTestRun{{}, uncovered_});
}

std::vector<FoldingRegion> DocumentAnalysis::folding_ranges() const {
  return lirn::folding_ranges(kind_, syntax_tree(), text());
}

}  // namespace lirn
