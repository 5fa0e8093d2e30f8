// The documents open in the editor, keyed by URI, with the one analysis each
// keeps. Every stored text carries a revision number that grows with each
// change, so work computed from a text can tell whether that text is still
// current. Texts and analyses are immutable and shared: readers take a
// snapshot and work on it without holding the lock, so a long request never
// holds up the editor's next change.
//
// An analysis is built on demand, once per revision: whoever first asks for
// the current revision's analysis (the publish task or a request) builds it
// and everyone else asking meanwhile waits for that build. A newer text
// cancels the build of an older one, and the end of the session cancels
// every build. Between analyses the store records the range edits, so the
// next build parses incrementally from the last analysis's tree.
// Thread-safe.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "client_positions.hpp"
#include "lirn/ide/completion_catalogue.hpp"
#include "lirn/ide/document_analysis.hpp"
#include "protocol.hpp"

namespace lirn::server {

// One revision's analysis with the editor's positions for its text.
struct Analysed {
  Analysed(std::shared_ptr<const DocumentAnalysis> analysis, PositionEncoding encoding,
           std::optional<std::int64_t> version)
      : analysis(std::move(analysis)), positions(this->analysis->text(), encoding), version(version) {}

  std::shared_ptr<const DocumentAnalysis> analysis;
  ClientPositions positions;
  std::optional<std::int64_t> version;  // the editor's version of the text
  // Set by the first publisher, so a revision is published once.
  mutable std::atomic<bool> published = false;
};

class DocumentStore {
 public:
  // Stores `text` as the whole document (replacing any earlier text) and
  // returns its revision.
  std::uint64_t put(const std::string& uri, std::string text, std::optional<std::int64_t> version = std::nullopt);

  // Applies didChange's changes in order: one without a range replaces the
  // whole text, one with a range replaces that range, counted in
  // `encoding`'s unit on the text the changes before it left. Returns the
  // new revision, or nothing when a range change names a document that is
  // not open (it has nothing to apply to). The texts are changed by one
  // thread at a time (put, change and remove come in arrival order).
  std::optional<std::uint64_t> change(const std::string& uri, const std::vector<ContentChange>& changes,
                                      PositionEncoding encoding, std::optional<std::int64_t> version);
  void remove(const std::string& uri);

  // The current text, or null when the document is not open. Later changes
  // replace the stored text and leave this one as it is.
  std::shared_ptr<const std::string> snapshot(const std::string& uri) const;
  std::optional<std::string> copy_text(const std::string& uri) const;
  template <typename Fn>
  auto with_text(const std::string& uri, Fn&& fn) const -> std::optional<decltype(fn(std::string_view{}))> {
    const auto text = snapshot(uri);
    if (!text) return std::nullopt;
    return fn(std::string_view(*text));
  }

  // True while `revision` is the document's latest text.
  bool is_current(const std::string& uri, std::uint64_t revision) const;

  // The analysis of the current text, built now or waited for. Null when the
  // document is not open or the session is ending.
  std::shared_ptr<const Analysed> analysis(const std::string& uri, PositionEncoding encoding);
  // The latest finished analysis when it is of the current text; null
  // otherwise. Never waits.
  std::shared_ptr<const Analysed> ready_analysis(const std::string& uri) const;
  // What the latest published analysis declares, current or not (an older
  // text's while the current one is built); null before the first. Never
  // waits. Only the catalogue outlives its text, not the analysis: a
  // replaced analysis that stayed alive would share its records with the
  // next build, which then could not reuse them and read the whole tree.
  std::shared_ptr<const CompletionCatalogue> latest_catalogue(const std::string& uri) const;
  // Keeps `catalogue` of `revision` unless a newer revision's is kept.
  void keep_catalogue(const std::string& uri, std::uint64_t revision,
                      std::shared_ptr<const CompletionCatalogue> catalogue);
  // The URIs of the open documents, in no particular order.
  std::vector<std::string> uris() const;

  // Cancels every build and makes analysis() return null from now on.
  void stop();

  // Gives the document a new revision with the same text, for when what its
  // analysis read besides its text (a file it imports) has changed. Nothing
  // when it is not open.
  std::optional<std::uint64_t> touch(const std::string& uri);
  // How analyses read the files that imports name; set once, before the
  // first document opens.
  void set_import_resolver(std::shared_ptr<const ImportResolver> resolver) { import_resolver_ = std::move(resolver); }

 private:
  struct PendingEdit {
    std::uint64_t revision;
    TSInputEdit edit;
  };
  struct Document {
    std::shared_ptr<const std::string> text;
    std::uint64_t revision = 0;
    std::optional<std::int64_t> version;
    // Edits made since the text of `tree`, the latest analysis's tree, for
    // the next incremental parse; those of revisions up to
    // `whole_text_revision` no longer matter, as that revision replaced the
    // whole text.
    std::vector<PendingEdit> edits;
    std::uint64_t whole_text_revision = 0;
    SharedTree tree;
    std::uint64_t tree_revision = 0;
    // The records of the tree's text, lent to the next build, which reuses
    // what the edits left alone.
    SharedRecords records;
    std::shared_ptr<SemanticTokenCache> token_cache = std::make_shared<SemanticTokenCache>();
    // What the inline tests of the latest analysis decided, for the next
    // run to reuse; kept with the tree, for the same revision.
    TestStageCache tests;
    // The hand-written parser's reading of the latest text read, renewed
    // piece by piece; lent to one build at a time.
    std::shared_ptr<ProgramPieces> pieces;
    // The current text's analysis once built. A newer text drops it (the
    // requests still reading it keep it alive), so a document holds one
    // analysis at most while the next one is built.
    std::shared_ptr<const Analysed> analysed;
    // The latest published analysis's declarations, for completion while a
    // newer text is analysed.
    std::shared_ptr<const CompletionCatalogue> catalogue;
    std::uint64_t catalogue_revision = 0;
    std::uint64_t building = 0;  // the revision being built, 0 for none
    std::shared_ptr<std::atomic<bool>> cancel_build;
  };
  struct Build;

  std::uint64_t store_text(Document& document, std::shared_ptr<const std::string> text,
                           std::optional<std::int64_t> version);
  Build start_build(Document& document, const std::string& uri);
  void finish_build(const std::string& uri, const Build& build, std::shared_ptr<const Analysed> result);

  mutable std::mutex mutex_;
  std::condition_variable built_;
  std::unordered_map<std::string, Document> documents_;
  std::uint64_t last_revision_ = 0;
  bool stopped_ = false;
  std::shared_ptr<const ImportResolver> import_resolver_;
};

}  // namespace lirn::server
