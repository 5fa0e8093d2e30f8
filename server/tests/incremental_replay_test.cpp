// The incremental path (range edits applied to the stored text, ts_tree_edit
// on the last analysis's tree, a reparse from it) must end exactly where a
// fresh analysis of the same text ends. Random edit sequences with fixed
// seeds are replayed through the store; after every edit the analysis is
// compared with one built from scratch: the tree, the diagnostics, the test
// results and every request's answer.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "document_store.hpp"
#include "protocol_json.hpp"

namespace lirn::server {
namespace {

constexpr std::string_view kFixture = R"(// Sharing: é before the rules, 日本 and 😀 too.
use schema;

mod docs {
  actor User { name String, role String, };
  resource Document { owner String, archived Boolean, };
  action "view" appliesTo { actor User, resource Document, };
};

allow owner_edits if
    action.id == "edit" and resource is Document and resource.owner == principal.id;

deny archived if resource is Document and resource.archived == true;

test "owner can edit" {
    principal { id: "alice", name: "Alice", role: "writer", }
    action { id: "edit", }
    resource { owner: "alice", archived: false, }
    expect allow
}
)";

// Pieces an author types or deletes: keywords, punctuation that opens and
// closes blocks, line breaks (also CRLF) and characters of every UTF-8 length.
const std::vector<std::string> kPieces = {
    "allow",  "deny ", " ",   "\n", "\r\n", "{", "}",  ";",     "\"",  "x",  "é",     "日本",
    "😀",     " and ", "if ", "(",  ")",    ",", "//", "test ", "mod", "==", "true",  "resource.owner",
};

std::string tree_string(const DocumentAnalysis& analysis) {
  if (analysis.tree() == nullptr) return "<none>";
  char* raw = ts_node_string(ts_tree_root_node(analysis.tree()));
  std::string out(raw);
  std::free(raw);
  return out;
}

// The grammar records where features take their places from: every span
// (the incremental extraction moves those of items it reuses) and error.
Json records(const DocumentAnalysis& analysis) {
  const auto* grammar = analysis.grammar();
  if (grammar == nullptr) return "<none>";
  Json errors = Json::array();
  for (const auto& error : grammar->errors) {
    errors.push_back({static_cast<int>(error.kind), error.record, error.field, error.start_byte, error.end_byte});
  }
  Json spans = Json::array();
  if (grammar->program) {
    for (const auto& span : grammar::spans_of(*grammar->program)) {
      spans.push_back({span.start_byte, span.end_byte, span.start_line, span.start_column, span.end_line,
                       span.end_column});
    }
  }
  return {{"errors", errors}, {"program", grammar->program.has_value()}, {"spans", spans}};
}

// Everything a client could be told about one revision, as JSON.
Json answers(const Analysed& analysed) {
  const auto& analysis = *analysed.analysis;
  Json symbols = Json::array();
  for (const auto& symbol : analysis.symbols()) symbols.push_back(to_json(symbol, analysed.positions));
  Json tokens = Json::array();
  for (const auto& token : analysis.semantic_tokens()) {
    tokens.push_back({static_cast<int>(token.token_type), token.line, token.start, token.length});
  }
  Json actions = Json::array();
  for (const auto& action : analysis.code_actions()) {
    for (const auto& edit : action.edits) {
      actions.push_back({action.title, edit.line, edit.start_col, edit.end_col, edit.new_text});
    }
  }
  const auto& formatted = analysis.formatted();
  std::string diagnostics;  // as the publish writes them
  append_diagnostics(diagnostics, analysis.diagnostics(), analysed.positions);
  return {{"tree", tree_string(analysis)},
          {"records", records(analysis)},
          {"diagnostics", Json::parse(diagnostics)},
          {"tests", analysis.test_results()},
          {"symbols", symbols},
          {"tokens", tokens},
          {"actions", actions},
          {"formatted", formatted ? *formatted : "refused: " + formatted.error()}};
}

Json fresh_answers(const std::string& uri, const std::string& text, PositionEncoding encoding) {
  AnalysisInput input;
  input.uri = uri;
  input.text = std::make_shared<const std::string>(text);
  const auto analysis = analyse_document(std::move(input));
  return answers(Analysed(analysis, encoding, std::nullopt));
}

// A byte offset moved back to the start of the character it falls in, or of
// the "\r\n" it splits: the editor has no position inside either.
std::size_t char_start(std::string_view text, std::size_t offset) {
  while (offset > 0 && offset < text.size() && (static_cast<unsigned char>(text[offset]) & 0xC0) == 0x80) --offset;
  if (offset > 0 && offset < text.size() && text[offset - 1] == '\r' && text[offset] == '\n') --offset;
  return offset;
}

struct RandomEdit {
  std::size_t start = 0;
  std::size_t end = 0;
  std::string replacement;
};

RandomEdit random_edit(std::string_view text, std::mt19937& random) {
  RandomEdit edit;
  edit.start = char_start(text, std::uniform_int_distribution<std::size_t>(0, text.size())(random));
  const std::size_t removed = std::uniform_int_distribution<std::size_t>(0, 3)(random) == 0
                                  ? std::uniform_int_distribution<std::size_t>(0, 12)(random)
                                  : 0;
  edit.end = char_start(text, std::min(text.size(), edit.start + removed));
  const std::size_t pieces = std::uniform_int_distribution<std::size_t>(0, 2)(random);
  for (std::size_t i = 0; i < pieces; ++i) {
    edit.replacement += kPieces[std::uniform_int_distribution<std::size_t>(0, kPieces.size() - 1)(random)];
  }
  return edit;
}

class IncrementalReplay : public ::testing::TestWithParam<std::tuple<unsigned, PositionEncoding>> {};

TEST_P(IncrementalReplay, EveryRevisionAnswersAsAFreshAnalysis) {
  const auto [seed, encoding] = GetParam();
  std::mt19937 random(seed);
  const std::string uri = "file:///replay.lirn";
  DocumentStore store;
  std::string text(kFixture);
  store.put(uri, text);
  ASSERT_NE(store.analysis(uri, encoding), nullptr);
  for (int step = 0; step < 40; ++step) {
    // One to three changes per notification, each on the text the ones
    // before it left, as an editor sends them.
    std::vector<ContentChange> changes;
    const int count = std::uniform_int_distribution<int>(1, 3)(random);
    for (int i = 0; i < count; ++i) {
      const RandomEdit edit = random_edit(text, random);
      const LineIndex lines(text);
      changes.push_back(ContentChange{Range{lines.position(edit.start, encoding), lines.position(edit.end, encoding)},
                                      edit.replacement});
      text.replace(edit.start, edit.end - edit.start, edit.replacement);
    }
    ASSERT_TRUE(store.change(uri, changes, encoding, step));
    // Now and then two notifications before the next analysis, so one
    // reparse takes several revisions' edits.
    if (std::uniform_int_distribution<int>(0, 3)(random) == 0) continue;
    const auto analysed = store.analysis(uri, encoding);
    ASSERT_NE(analysed, nullptr);
    ASSERT_EQ(analysed->analysis->text(), text) << "seed " << seed << " step " << step;
    ASSERT_EQ(answers(*analysed), fresh_answers(uri, text, encoding)) << "seed " << seed << " step " << step;
  }
}

INSTANTIATE_TEST_SUITE_P(Seeds, IncrementalReplay,
                         ::testing::Combine(::testing::Values(1u, 2u, 3u, 4u, 5u, 6u),
                                            ::testing::Values(PositionEncoding::Utf8, PositionEncoding::Utf16,
                                                              PositionEncoding::Utf32)));

}  // namespace
}  // namespace lirn::server
