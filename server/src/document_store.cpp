#include "document_store.hpp"

#include <algorithm>

namespace lirn::server {
namespace {

// Past this many edits without a finished analysis the next one parses from
// scratch, so a document whose analyses keep being cancelled does not
// collect edits without end.
constexpr std::size_t kMaxPendingEdits = 4096;

}  // namespace

// What one build works from, taken under the lock and used outside it.
struct DocumentStore::Build {
  AnalysisInput input;
  std::optional<std::int64_t> version;
  SharedTree base_tree;  // the tree the edits apply to
  std::vector<TSInputEdit> edits;
  std::shared_ptr<std::atomic<bool>> cancel;
  // The document's parser reading, lent to the build and given back after.
  std::shared_ptr<ProgramPieces> pieces;
};

std::uint64_t DocumentStore::store_text(Document& document, std::shared_ptr<const std::string> text,
                                        std::optional<std::int64_t> version) {
  // Whatever is being built or was built is of an older text now.
  if (document.cancel_build) document.cancel_build->store(true);
  document.analysed.reset();
  document.text = std::move(text);
  document.revision = ++last_revision_;
  document.version = version;
  return document.revision;
}

std::uint64_t DocumentStore::put(const std::string& uri, std::string text, std::optional<std::int64_t> version) {
  std::lock_guard lock(mutex_);
  Document& document = documents_[uri];
  const auto revision = store_text(document, std::make_shared<const std::string>(std::move(text)), version);
  document.edits.clear();
  document.whole_text_revision = revision;
  return revision;
}

std::optional<std::uint64_t> DocumentStore::change(const std::string& uri, const std::vector<ContentChange>& changes,
                                                   PositionEncoding encoding, std::optional<std::int64_t> version) {
  // The new text is made outside the lock, so requests reading the store
  // are not held up by it: texts change on the reader thread only, so no
  // other change can come in between.
  const auto before = snapshot(uri);
  std::string text = before ? *before : std::string();
  bool have_text = before != nullptr;
  bool whole_text = false;
  std::vector<TSInputEdit> edits;
  for (const auto& change : changes) {
    if (!change.range) {
      text = change.text;
      have_text = whole_text = true;
      edits.clear();
      continue;
    }
    if (!have_text) return std::nullopt;
    const LineIndex lines(text);
    const std::size_t start = lines.offset(change.range->start, encoding);
    const std::size_t end = std::max(start, lines.offset(change.range->end, encoding));
    edits.push_back(describe_edit(text, start, end, change.text));
    text.replace(start, end - start, change.text);
  }
  std::lock_guard lock(mutex_);
  Document& document = documents_[uri];
  const auto revision = store_text(document, std::make_shared<const std::string>(std::move(text)), version);
  if (whole_text || document.edits.size() + edits.size() > kMaxPendingEdits) {
    document.edits.clear();
    document.whole_text_revision = revision;
  }
  if (document.whole_text_revision != revision) {
    for (const auto& edit : edits) document.edits.push_back(PendingEdit{revision, edit});
  }
  return revision;
}

void DocumentStore::remove(const std::string& uri) {
  std::lock_guard lock(mutex_);
  const auto found = documents_.find(uri);
  if (found == documents_.end()) return;
  if (found->second.cancel_build) found->second.cancel_build->store(true);
  documents_.erase(found);
  built_.notify_all();
}

std::shared_ptr<const std::string> DocumentStore::snapshot(const std::string& uri) const {
  std::lock_guard lock(mutex_);
  const auto it = documents_.find(uri);
  return it == documents_.end() ? nullptr : it->second.text;
}

std::optional<std::string> DocumentStore::copy_text(const std::string& uri) const {
  const auto text = snapshot(uri);
  if (!text) return std::nullopt;
  return *text;
}

bool DocumentStore::is_current(const std::string& uri, std::uint64_t revision) const {
  std::lock_guard lock(mutex_);
  const auto it = documents_.find(uri);
  return it != documents_.end() && it->second.revision == revision;
}

std::shared_ptr<const Analysed> DocumentStore::ready_analysis(const std::string& uri) const {
  std::lock_guard lock(mutex_);
  const auto it = documents_.find(uri);
  if (it == documents_.end() || !it->second.analysed) return nullptr;
  return it->second.analysed->analysis->revision() == it->second.revision ? it->second.analysed : nullptr;
}

std::shared_ptr<const CompletionCatalogue> DocumentStore::latest_catalogue(const std::string& uri) const {
  std::lock_guard lock(mutex_);
  const auto it = documents_.find(uri);
  return it == documents_.end() ? nullptr : it->second.catalogue;
}

void DocumentStore::keep_catalogue(const std::string& uri, std::uint64_t revision,
                                   std::shared_ptr<const CompletionCatalogue> catalogue) {
  std::lock_guard lock(mutex_);
  const auto it = documents_.find(uri);
  if (it == documents_.end() || revision < it->second.catalogue_revision) return;
  it->second.catalogue = std::move(catalogue);
  it->second.catalogue_revision = revision;
}

std::vector<std::string> DocumentStore::uris() const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> out;
  out.reserve(documents_.size());
  for (const auto& [uri, document] : documents_) out.push_back(uri);
  return out;
}

DocumentStore::Build DocumentStore::start_build(Document& document, const std::string& uri) {
  Build build;
  build.input.uri = uri;
  build.input.text = document.text;
  build.input.revision = document.revision;
  build.version = document.version;
  build.cancel = std::make_shared<std::atomic<bool>>(false);
  build.input.cancel = build.cancel.get();
  build.input.previous_tests = document.tests;
  build.input.token_cache = document.token_cache;
  // Lent, so one build at a time renews it; a build that starts while
  // another holds it reads the whole text.
  build.pieces = document.pieces ? std::move(document.pieces) : std::make_shared<ProgramPieces>();
  build.input.program_pieces = build.pieces;
  build.input.imports = import_resolver_;
  if (document.tree && document.tree_revision >= document.whole_text_revision) {
    build.base_tree = document.tree;
    for (const auto& pending : document.edits) {
      if (pending.revision > document.tree_revision) build.edits.push_back(pending.edit);
    }
    // Handed over, not shared: a build can take records apart only while
    // nothing else holds them. A build that is cancelled loses them, and the
    // next one extracts every record again.
    build.input.previous_records = std::move(document.records);
    build.input.edits = build.edits;
  }
  document.building = document.revision;
  document.cancel_build = build.cancel;
  return build;
}

void DocumentStore::finish_build(const std::string& uri, const Build& build, std::shared_ptr<const Analysed> result) {
  std::lock_guard lock(mutex_);
  const auto found = documents_.find(uri);
  if (found != documents_.end()) {
    Document& document = found->second;
    if (document.building == build.input.revision) {
      document.building = 0;
      document.cancel_build.reset();
    }
    // Builds may finish out of order: the store keeps the newest tree (and
    // the edits it has not seen yet), and the analysis only while its text
    // is current.
    const auto revision = build.input.revision;
    // Its state is whole after any build, cancelled or not: it matches
    // pieces by their text, not by revision.
    if (!document.pieces) document.pieces = build.pieces;
    if (result && revision > document.tree_revision) {
      document.tree = result->analysis->shared_tree();
      document.records = result->analysis->records_for_next();
      document.tests = result->analysis->test_cache();
      document.tree_revision = revision;
      std::erase_if(document.edits, [revision](const PendingEdit& edit) { return edit.revision <= revision; });
    }
    if (result && revision == document.revision) {
      document.analysed = std::move(result);
    }
  }
  built_.notify_all();
}

std::shared_ptr<const Analysed> DocumentStore::analysis(const std::string& uri, PositionEncoding encoding) {
  std::unique_lock lock(mutex_);
  for (;;) {
    const auto found = documents_.find(uri);
    if (stopped_ || found == documents_.end()) return nullptr;
    Document& document = found->second;
    if (document.analysed && document.analysed->analysis->revision() == document.revision) return document.analysed;
    if (document.building == document.revision) {
      built_.wait(lock);
      continue;
    }
    Build build = start_build(document, uri);
    lock.unlock();
    if (build.base_tree) {
      TSTree* copy = ts_tree_copy(build.base_tree.get());
      for (const auto& edit : build.edits) ts_tree_edit(copy, &edit);
      build.input.edited_tree = share_tree(copy);
      build.base_tree.reset();
    }
    const auto version = build.version;
    // Moved, so the build holds the lent records alone (its revision, a
    // plain number, stays readable for finish_build).
    auto analysis = analyse_document(std::move(build.input));
    std::shared_ptr<const Analysed> result;
    if (analysis) result = std::make_shared<const Analysed>(std::move(analysis), encoding, version);
    finish_build(uri, build, result);
    lock.lock();
  }
}

void DocumentStore::stop() {
  std::lock_guard lock(mutex_);
  stopped_ = true;
  for (auto& [uri, document] : documents_) {
    if (document.cancel_build) document.cancel_build->store(true);
  }
  built_.notify_all();
}

std::optional<std::uint64_t> DocumentStore::touch(const std::string& uri) {
  std::lock_guard lock(mutex_);
  const auto found = documents_.find(uri);
  if (found == documents_.end()) return std::nullopt;
  // The text is unchanged, so the pending edits still lead from the last
  // tree to it and the next parse stays incremental.
  Document& document = found->second;
  return store_text(document, document.text, document.version);
}

}  // namespace lirn::server
