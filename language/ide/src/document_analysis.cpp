#include "lirn/ide/document_analysis.hpp"

#include <algorithm>
#include <chrono>
#include <thread>

#include "lirn/cedar/cedar_grammar.hpp"
#include "lirn/cedar/cedar_schema_grammar.hpp"
#include "lirn/ide/cedar_schema_symbols.hpp"
#include "lirn/ide/cedar_semantic_tokens.hpp"
#include "lirn/ide/cedar_symbols.hpp"
#include "lirn/ide/document_diagnostics.hpp"
#include "lirn/ide/format.hpp"
#include "lirn/ide/imports.hpp"
#include "lirn/ide/inline_tests.hpp"
#include "lirn/ide/symbols.hpp"
#include "lirn/ide/syntax_diagnostics.hpp"
#include "lirn/ide/test_stage_cache.hpp"
#include "lirn/syntax/parser.hpp"
#include "lirn/text/lines.hpp"
#include "lirn/text/positions.hpp"
#include "semantic_diagnostics/checks.hpp"

namespace lirn {
namespace {

// As many syntax errors as a degraded analysis reports; the first few are
// what an author fixes first anyway.
constexpr std::size_t kDegradedErrors = 5;

bool cancelled(const std::atomic<bool>* cancel) { return cancel != nullptr && cancel->load(); }

// The point `passed` leads to from `from`: tree-sitter counts rows at "\n"
// and columns in bytes.
TSPoint advance(TSPoint from, std::string_view passed) {
  const auto rows = static_cast<std::uint32_t>(count_newlines(passed));
  if (rows == 0) return TSPoint{from.row, from.column + static_cast<std::uint32_t>(passed.size())};
  return TSPoint{from.row + rows, static_cast<std::uint32_t>(passed.size() - passed.rfind('\n') - 1)};
}

// Why a document gets only its syntax errors.
enum class Oversize { Bytes, Items };

Diagnostic size_notice(Oversize why) {
  Diagnostic notice;
  notice.range = Range{{0, 0}, {0, 0}};
  notice.severity = DiagnosticSeverity::Information;
  notice.source = "lirn";
  notice.message = why == Oversize::Bytes
                       ? "This file is larger than " + std::to_string(kFullAnalysisMaxBytes >> 10) + " KiB"
                       : "This file has more than " + std::to_string(kFullAnalysisMaxItems) + " top-level items";
  notice.message += ": only syntax errors are reported (no checks, tests, outline, colouring or formatting)";
  return notice;
}

// A degraded analysis parses the text in pieces of about this size, cut
// between top-level items, so the parser's memory is that of one piece and
// not several dozen times the whole text.
constexpr std::size_t kDegradedPiece = std::size_t{256} << 10;

// The grammar a degraded analysis parses with, and how its top-level items
// begin at the first column of a line.
struct PieceGrammar {
  const TSLanguage* language;
  std::vector<std::string_view> openers;
  std::string_view source;
};

PieceGrammar piece_grammar(DocumentKind kind) {
  switch (kind) {
    case DocumentKind::CedarPolicy: return {tree_sitter_cedar(), {"permit", "forbid", "@"}, "cedar"};
    case DocumentKind::CedarSchema:
      return {tree_sitter_cedarschema(), {"namespace ", "entity ", "action ", "type "}, "cedar"};
    case DocumentKind::Lirn: break;
  }
  return {tree_sitter_lirn(), {"allow ", "deny ", "test ", "mod "}, "lirn"};
}

// The text from its first line that is neither blank nor only a `//`
// comment.
std::string_view skip_quiet_lines(std::string_view rest) {
  while (!rest.empty()) {
    const std::size_t first = rest.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) return {};
    if (rest[first] != '\n' && !rest.substr(first).starts_with("//")) return rest;
    const std::size_t line_end = rest.find('\n', first);
    if (line_end == std::string_view::npos) return {};
    rest.remove_prefix(line_end + 1);
  }
  return rest;
}

// Where an item ends and the next begins, at or after `from` and before
// `to`: after a line that closes an item (";" or "}" last on it) and before
// a line that opens one at its first column, blank and comment lines between
// them skipped. npos when there is none.
std::size_t next_cut(std::string_view text, std::size_t from, std::size_t to, const PieceGrammar& pieces) {
  for (std::size_t at = text.find('\n', from); at < to; at = text.find('\n', at + 1)) {
    const std::size_t last = at == 0 ? std::string_view::npos : text.find_last_not_of(" \t\r", at - 1);
    const bool closes = last != std::string_view::npos && (text[last] == ';' || text[last] == '}');
    if (!closes) continue;
    const std::string_view next = skip_quiet_lines(text.substr(at + 1));
    if (std::any_of(pieces.openers.begin(), pieces.openers.end(),
                    [next](std::string_view opener) { return next.starts_with(opener); })) {
      return at + 1;
    }
  }
  return std::string_view::npos;
}

// A piece never runs longer than this past where it should end: a text whose
// items never close where the cut rule sees them (one item of megabytes, or
// one line) is cut at a space or a line's end instead, so that its parse
// stays the size of a piece.
constexpr std::size_t kDegradedPieceOverrun = 4 * kDegradedPiece;

struct PieceEnd {
  std::size_t end;
  bool forced;  // cut inside an item
};

PieceEnd piece_end(std::string_view text, std::size_t start, const PieceGrammar& pieces) {
  const std::size_t from = std::min(text.size(), start + kDegradedPiece);
  const std::size_t limit = std::min(text.size(), from + kDegradedPieceOverrun);
  if (const std::size_t cut = next_cut(text, from, limit, pieces); cut != std::string_view::npos) return {cut, false};
  if (limit == text.size()) return {text.size(), false};
  const std::size_t blank = text.find_first_of(" \t\n", limit);
  return blank == std::string_view::npos ? PieceEnd{text.size(), false} : PieceEnd{blank + 1, true};
}

// The part of a piece whose errors are the text's own: a piece cut inside an
// item reads that item's part as broken, so only what lies between its
// whole items counts (nothing, for a piece within one long item).
std::pair<std::size_t, std::size_t> trusted_part(std::string_view text, std::size_t start, bool forced_start,
                                                 PieceEnd piece, const PieceGrammar& pieces) {
  std::size_t from = start;
  if (forced_start) {
    from = next_cut(text, start, piece.end, pieces);
    if (from == std::string_view::npos) return {piece.end, piece.end};
  }
  std::size_t to = piece.end;
  if (piece.forced) {
    to = from;
    for (std::size_t cut = next_cut(text, from, piece.end, pieces); cut != std::string_view::npos;
         cut = next_cut(text, cut, piece.end, pieces)) {
      to = cut;
    }
  }
  return {from, to};
}

// The grammar takes a few texts only the compiler refuses (a rule or an
// assertion whose `if` has no condition), so a Lirn piece the grammar finds
// clean is read by the hand-written parser too: a broken file never passes
// for clean. The piece bounds that parser's memory as it does the grammar's.
// `first_line` is the line the piece starts on.
std::optional<Diagnostic> piece_parse_error(std::string_view piece, std::uint32_t first_line) {
  const auto program = Parser::parse_with_tests(piece);
  if (program) return std::nullopt;
  const ParseError& error = program.error();
  const auto lines = split_lines(piece);
  // Line 0 means the parser ran past the last token: the piece's end.
  const std::uint32_t line = error.line > 0 ? error.line - 1 : static_cast<std::uint32_t>(lines.size() - 1);
  const std::uint32_t column = error.column > 0 ? error.column - 1 : 0;
  const std::string_view line_text = line < lines.size() ? lines[line] : std::string_view();
  return semantic_detail::make_diagnostic(Range{{first_line + line, byte_column(line_text, column)},
                                                {first_line + line, byte_column(line_text, column + 1)}},
                                          DiagnosticSeverity::Error, error.message);
}

// The first syntax errors of a text too large for a full analysis, parsed
// piece by piece. Null when cancelled.
std::optional<std::vector<Diagnostic>> degraded_diagnostics(DocumentKind kind, std::string_view text,
                                                            const std::atomic<bool>* cancel, Oversize why) {
  const PieceGrammar pieces = piece_grammar(kind);
  std::vector<Diagnostic> out;
  std::uint32_t first_line = 0;
  bool forced_start = false;
  for (std::size_t start = 0; start < text.size() && out.size() < kDegradedErrors;) {
    const PieceEnd end = piece_end(text, start, pieces);
    const auto [from, to] = trusted_part(text, start, forced_start, end, pieces);
    const std::string_view piece = text.substr(start, end.end - start);
    TSTree* tree = grammar::detail::parse_tree(pieces.language, piece, {nullptr, cancel});
    if (cancelled(cancel)) {
      grammar::detail::delete_tree(tree);
      return std::nullopt;
    }
    if (tree != nullptr && ts_node_has_error(ts_tree_root_node(tree))) {
      for (auto error : grammar::collect_syntax_errors(ts_tree_root_node(tree))) {
        if (out.size() == kDegradedErrors) break;
        error.start_byte += static_cast<std::uint32_t>(start);
        error.end_byte += static_cast<std::uint32_t>(start);
        if (error.start_byte < from || error.start_byte >= to) continue;
        out.push_back(ts_error_to_diagnostic(error, text));
        out.back().source = std::string(pieces.source);
      }
    } else if (tree != nullptr && kind == DocumentKind::Lirn && !forced_start && !end.forced) {
      if (auto error = piece_parse_error(piece, first_line)) out.push_back(std::move(*error));
    }
    grammar::detail::delete_tree(tree);
    first_line += static_cast<std::uint32_t>(count_newlines(piece));
    start = end.end;
    forced_start = end.forced;
  }
  out.push_back(size_notice(why));
  return out;
}

// The previous revision's records are taken over only when nothing else
// holds them, and copied otherwise (twice the memory, and slower). What
// holds them a while after a new text arrives is the previous analysis,
// finishing its name index or a request: both end soon, so waiting a moment
// for them is cheaper than the copy.
void wait_for_sole_hold(const SharedRecords& records, const std::atomic<bool>* cancel) {
  using Clock = std::chrono::steady_clock;
  const auto until = Clock::now() + std::chrono::milliseconds(20);
  while (records && records.use_count() > 1 && !cancelled(cancel) && Clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
}

// The records of the new tree: incrementally from the previous revision's
// (taken over when nothing else reads them any more, copied from while a
// request still does), from the whole tree without them.
grammar::GrammarParse extract_records(std::string_view text, const TSTree* tree, AnalysisInput& input) {
  if (tree == nullptr) return grammar::parse_grammar(text);
  if (!input.previous_records || !input.edited_tree) return grammar::extract_grammar(text, tree);
  wait_for_sole_hold(input.previous_records, input.cancel);
  return grammar::extract_grammar(text, tree,
                                  grammar::RecordBase{input.edited_tree.get(), &input.edits,
                                                      std::move(input.previous_records)});
}

}  // namespace

SharedTree share_tree(TSTree* tree) { return SharedTree(tree, grammar::detail::delete_tree); }

TSInputEdit describe_edit(std::string_view before, std::size_t start, std::size_t end, std::string_view replacement) {
  start = std::min(start, before.size());
  end = std::clamp(end, start, before.size());
  TSInputEdit edit{};
  edit.start_byte = static_cast<std::uint32_t>(start);
  edit.old_end_byte = static_cast<std::uint32_t>(end);
  edit.new_end_byte = static_cast<std::uint32_t>(start + replacement.size());
  edit.start_point = advance(TSPoint{0, 0}, before.substr(0, start));
  edit.old_end_point = advance(edit.start_point, before.substr(start, end - start));
  edit.new_end_point = advance(edit.start_point, replacement);
  return edit;
}

// The Lirn pipeline: one incremental parse, the records from its tree, the
// diagnostics from the records, then the inline tests. A cancellation is
// looked at between the stages; the parse also looks at it while it runs.
bool analyse_lirn(DocumentAnalysis& out, AnalysisInput& input);

std::shared_ptr<const DocumentAnalysis> analyse_document(AnalysisInput input) {
  auto analysis = std::make_shared<DocumentAnalysis>();
  analysis->text_ = input.text;
  analysis->uri_ = input.uri;
  analysis->revision_ = input.revision;
  analysis->kind_ = document_kind(input.uri);
  analysis->token_cache_ = input.token_cache;
  analysis->degraded_ = input.text->size() > kFullAnalysisMaxBytes;
  const std::string_view text = *input.text;
  // A Lirn analysis finds out itself whether the file has too many items.
  const Oversize oversize = analysis->degraded_ ? Oversize::Bytes : Oversize::Items;
  if (!analysis->degraded_ && analysis->kind_ == DocumentKind::Lirn) {
    if (!analyse_lirn(*analysis, input)) return nullptr;
  } else if (!analysis->degraded_) {
    analysis->diagnostics_ = document_diagnostics(analysis->kind_, text);
  }
  if (analysis->degraded_) {
    auto diagnostics = degraded_diagnostics(analysis->kind_, text, input.cancel, oversize);
    if (!diagnostics) return nullptr;
    analysis->diagnostics_ = std::move(*diagnostics);
  }
  if (cancelled(input.cancel)) return nullptr;
  return analysis;
}

bool analyse_lirn(DocumentAnalysis& out, AnalysisInput& input) {
  const std::string_view text = *input.text;
  TSTree* tree = grammar::detail::parse_tree(tree_sitter_lirn(), text, {input.edited_tree.get(), input.cancel});
  if (cancelled(input.cancel)) {
    grammar::detail::delete_tree(tree);
    return false;
  }
  // Counted on the tree (the root knows how many items it holds): a file of
  // many small items gets only its syntax errors, as a large one does.
  if (tree != nullptr && ts_node_named_child_count(ts_tree_root_node(tree)) > kFullAnalysisMaxItems) {
    grammar::detail::delete_tree(tree);
    input.edited_tree.reset();
    input.previous_records.reset();
    out.degraded_ = true;
    return true;
  }
  if (tree != nullptr) out.tree_ = share_tree(tree);
  out.grammar_ = std::make_shared<grammar::GrammarParse>(extract_records(text, tree, input));
  input.edited_tree.reset();
  if (cancelled(input.cancel)) return false;
  FollowedImports imports;
  if (input.imports) imports = follow_imports(input.uri, text, *out.grammar_, *input.imports, input.cancel);
  if (cancelled(input.cancel)) return false;
  out.imported_files_ = imports.files;
  const std::vector<ModuleDef> imported = imported_modules(imports);
  // The hand-written parser reads the pieces of the text the edits touched,
  // once, for the checks and the tests.
  auto pieces = input.program_pieces ? input.program_pieces : std::make_shared<ProgramPieces>();
  pieces->read(input.text, item_cuts(text, *out.grammar_), input.previous_tests.identity());
  const auto& program = pieces->with_tests();
  out.diagnostics_ = parse_diagnostics(text, *out.grammar_, program, imported);
  for (auto& problem : imports.diagnostics) out.diagnostics_.push_back(std::move(problem));
  if (!runs_inline_tests(input.uri) || cancelled(input.cancel)) return !cancelled(input.cancel);
  const KnownConditionKeys* known = &pieces->known_keys();
  auto tests = !imported.empty() ? analyse_inline_tests_with_imports(*out.grammar_, text, imported, input.previous_tests)
               : program ? analyse_inline_tests(*out.grammar_, *program, input.previous_tests, known)
                         : analyse_untested_rules(*out.grammar_, pieces->rules_only(), input.previous_tests, known);
  // A new run compiled every rule of the program: the next one finds the
  // compiled conditions in its cache.
  if (imported.empty() && program && !tests.cache.same_run(input.previous_tests)) {
    pieces->forget_conditions(tests.cache.identity());
  }
  if (tests.coverage_warnings) {
    out.diagnostics_.insert(out.diagnostics_.end(), std::make_move_iterator(tests.coverage_warnings->begin()),
                            std::make_move_iterator(tests.coverage_warnings->end()));
  }
  out.test_cache_ = std::move(tests.cache);
  out.test_run_ = std::move(tests.run);
  out.uncovered_ = std::move(tests.uncovered);
  out.ran_tests_ = true;
  return true;
}

Json DocumentAnalysis::test_results() const {
  return ran_tests_ ? test_results_params(uri_, test_run_) : Json();
}

void DocumentAnalysis::write_symbols(OutlineWriter& out) const {
  if (!degraded_ && kind_ == DocumentKind::Lirn && grammar_) {
    write_document_symbols(*grammar_, out);
    return;
  }
  for (const auto& symbol : symbols()) out.entry(symbol);
}

std::vector<DocumentSymbol> DocumentAnalysis::symbols() const {
  if (degraded_) return {};
  switch (kind_) {
    case DocumentKind::CedarSchema: return cedarschema_document_symbols(text());
    case DocumentKind::CedarPolicy: return cedar_document_symbols(text());
    case DocumentKind::Lirn: break;
  }
  return grammar_ ? document_symbols(*grammar_, text()) : document_symbols(text());
}

const SharedTokens& DocumentAnalysis::shared_semantic_tokens() const {
  using Tokens = std::vector<SemanticToken>;
  std::call_once(tokens_once_, [this] {
    if (degraded_ || kind_ == DocumentKind::CedarSchema) {  // not coloured
      tokens_ = std::make_shared<const Tokens>();
    } else if (kind_ == DocumentKind::CedarPolicy) {
      tokens_ = std::make_shared<const Tokens>(cedar_semantic_tokens(text()));
    } else {
      tokens_ = lirn_tokens();
    }
  });
  return tokens_;
}

namespace {

// Where the colouring may cut the text: at an item's keyword standing first
// on its line. The line before it ended any comment, a piece before it that
// lexes alone ended any string, and a keyword is coloured alike whatever
// precedes it.
bool fresh_lexing_start(std::string_view text, std::uint32_t at) {
  std::size_t line_start = at;
  while (line_start > 0 && (text[line_start - 1] == ' ' || text[line_start - 1] == '\t')) --line_start;
  if (line_start > 0 && text[line_start - 1] != '\n') return false;
  for (const std::string_view keyword : {"allow", "deny", "test", "mod", "use", "import", "assert"}) {
    if (text.substr(at, keyword.size()) != keyword) continue;
    const std::size_t after = at + keyword.size();
    return after >= text.size() || std::string_view(" \t\r\n;{(\"").find(text[after]) != std::string_view::npos;
  }
  return false;
}

}  // namespace

// The text is coloured item by item, so the pieces of the last colouring
// that are unchanged are reused.
SharedTokens DocumentAnalysis::lirn_tokens() const {
  if (!token_cache_ || !grammar_ || !grammar_->program) {
    return std::make_shared<const std::vector<SemanticToken>>(lirn::semantic_tokens(text()));
  }
  std::vector<TokenCut> cuts;
  cuts.reserve(grammar_->program->items.size());
  for (const auto& item : grammar_->program->items) {
    if (!fresh_lexing_start(text(), item.span.start_byte)) continue;
    cuts.push_back(TokenCut{item.span.start_byte, item.span.start_line - 1, item.span.start_column - 1});
  }
  return token_cache_->tokens(text_, cuts);
}

const std::vector<LspCodeAction>& DocumentAnalysis::code_actions() const {
  std::call_once(actions_once_, [this] {
    // The quick fixes are the Lirn lint's: a Cedar text read as Lirn only
    // costs a parse of megabytes for nothing.
    if (degraded_ || kind_ != DocumentKind::Lirn) return;
    actions_ = grammar_ ? lirn::code_actions(*grammar_, text()) : lirn::code_actions(text());
  });
  return actions_;
}

tl::expected<std::string, std::string> DocumentAnalysis::formatted() const {
  if (degraded_) return tl::unexpected(std::string("the file is too large to format"));
  if (kind_ != DocumentKind::Lirn) return tl::unexpected(std::string("only Lirn files are formatted"));
  return grammar_ ? format_source(*grammar_, text()) : format_source(text());
}

}  // namespace lirn
