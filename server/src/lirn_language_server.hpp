// The server object: the document store, the client handle and the method
// table. Handlers live in handlers/, one file per feature, and reach the
// state through this object. Thread-safe: handlers run concurrently.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

#include "client_positions.hpp"
#include "document_store.hpp"
#include "jsonrpc/connection.hpp"
#include "last_test_runs.hpp"
#include "semantic_token_results.hpp"
#include "protocol.hpp"
#include "workspace_folders.hpp"

namespace lirn::server {

using jsonrpc::Json;
using jsonrpc::Reply;

class LirnLanguageServer {
 public:
  explicit LirnLanguageServer(jsonrpc::Connection& connection);

  jsonrpc::Client& client() { return connection_.client(); }
  DocumentStore& documents() { return documents_; }
  void post(std::function<void()> task) { connection_.post(std::move(task)); }
  jsonrpc::Connection& connection() { return connection_; }
  WorkspaceFolders& workspace_folders() { return workspace_folders_; }

  // The unit the editor counts columns in, agreed at initialize (which is
  // handled before any other message).
  PositionEncoding encoding() const { return encoding_; }
  void set_encoding(PositionEncoding encoding) { encoding_ = encoding; }
  // What the editor can do, also agreed at initialize.
  ClientFeatures features() const {
    std::lock_guard lock(features_mutex_);
    return features_;
  }
  void set_features(ClientFeatures features) {
    std::lock_guard lock(features_mutex_);
    features_ = features;
  }
  // Converts between the library's positions in `text` and the editor's.
  ClientPositions positions(std::string_view text) const { return ClientPositions(text, encoding_); }

  // The analysis of the document's current text, waited for when it is
  // being built; null when the document is not open or the session ends.
  std::shared_ptr<const Analysed> analysis(const std::string& uri) { return documents_.analysis(uri, encoding()); }

  // Sends a notification about `uri` only while `revision` is still the
  // document's current text, so the editor never ends up with results of an
  // older text. Returns false (and sends nothing) when it is stale.
  bool notify_if_current(const std::string& uri, std::uint64_t revision, const std::string& method,
                         Json params);

  // The last test run of each document, for its code lenses while its tests
  // do not run.
  LastTestRuns& last_test_runs() { return last_test_runs_; }
  SemanticTokenResults& semantic_token_results() { return semantic_token_results_; }

 private:
  void register_handlers();
  template <typename Params>
  void request(const char* method, Decoded<Params> (*decode)(const Json&),
               Reply (*handler)(LirnLanguageServer&, const Params&), jsonrpc::Lane lane = jsonrpc::Lane::Workers);
  template <typename Params>
  void notification(const char* method, Decoded<Params> (*decode)(const Json&),
                    void (*handler)(LirnLanguageServer&, const Params&));

  jsonrpc::Connection& connection_;
  DocumentStore documents_;
  WorkspaceFolders workspace_folders_;
  // Orders "is it current?" with the send that follows, so a stale result
  // cannot overtake the newer one on the wire.
  std::mutex publish_mutex_;
  std::atomic<PositionEncoding> encoding_ = PositionEncoding::Utf16;
  // A lock, not std::atomic: an atomic of a struct of bools is not lock-free
  // everywhere (clang calls libatomic for it, which is not linked).
  mutable std::mutex features_mutex_;
  ClientFeatures features_;
  LastTestRuns last_test_runs_;
  SemanticTokenResults semantic_token_results_;
};

}  // namespace lirn::server
