// Readers work on a snapshot of a document's text, outside the store's lock:
// a long request must not hold up the editor's next change, and the change
// must not pull the text out from under the request.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "document_store.hpp"

namespace lirn::server {
namespace {

TEST(DocumentStore, ReadersKeepTheirSnapshotWhileTheTextChanges) {
  DocumentStore store;
  const std::string uri = "file:///a.lirn";
  store.put(uri, "allow a;");
  const auto seen = store.with_text(uri, [&](std::string_view text) {
    // Would deadlock if the read lock were still held here.
    store.put(uri, "allow b;");
    store.remove(uri);
    return std::string(text);
  });
  EXPECT_EQ(seen, "allow a;");
  EXPECT_EQ(store.snapshot(uri), nullptr);
  EXPECT_FALSE(store.with_text(uri, [](std::string_view) { return 0; }).has_value());
}

}  // namespace
}  // namespace lirn::server

namespace lirn::server {
namespace {

// Record types nested in a field, thousands deep: slow enough to parse that
// the calls below happen while its analysis runs.
// A text whose analysis takes far longer than the tests wait before they
// replace it: about 3.5 MB of rules, just under the size that gets only a
// syntax analysis. (A hostile shape would do until the grammar is mended.)
std::string slow_text() {
  std::string text;
  for (int i = 0; i < 100000; ++i) {
    text += "allow r" + std::to_string(i) + " if principal.x == " + std::to_string(i) + ";\n";
  }
  return text;
}

TEST(DocumentStore, ConcurrentAskersShareOneAnalysisPerRevision) {
  DocumentStore store;
  const std::string uri = "file:///a.lirn";
  store.put(uri, "allow a if principal.x == 1;\n");
  std::shared_ptr<const Analysed> first;
  std::thread other([&] { first = store.analysis(uri, PositionEncoding::Utf16); });
  const auto second = store.analysis(uri, PositionEncoding::Utf16);
  other.join();
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(first, second);
  EXPECT_EQ(store.ready_analysis(uri), second);
  store.put(uri, "allow b;");
  EXPECT_EQ(store.ready_analysis(uri), nullptr);  // of an older text now
  EXPECT_NE(store.analysis(uri, PositionEncoding::Utf16), second);
}

TEST(DocumentStore, ANewerTextCancelsTheRunningAnalysis) {
  DocumentStore store;
  const std::string uri = "file:///slow.lirn";
  store.put(uri, slow_text());
  const auto started = std::chrono::steady_clock::now();
  std::shared_ptr<const Analysed> got;
  std::thread asker([&] { got = store.analysis(uri, PositionEncoding::Utf16); });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  const auto newer = store.put(uri, "allow b;");
  asker.join();
  // Far below what the slow text's whole analysis takes.
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20));
  // The asker ends with the current text's analysis, not the slow one's.
  ASSERT_NE(got, nullptr);
  EXPECT_EQ(got->analysis->revision(), newer);
}

TEST(DocumentStore, StopCancelsRunningAnalysesAndAnswersNoMore) {
  DocumentStore store;
  store.put("file:///slow.lirn", slow_text());
  const auto started = std::chrono::steady_clock::now();
  std::thread asker([&] { store.analysis("file:///slow.lirn", PositionEncoding::Utf16); });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  store.stop();
  asker.join();
  // Whether the build was still running or had just finished, the asker is
  // not held up by it after stop().
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20));
  EXPECT_EQ(store.analysis("file:///slow.lirn", PositionEncoding::Utf16), nullptr);
  store.put("file:///b.lirn", "allow b;");
  EXPECT_EQ(store.analysis("file:///b.lirn", PositionEncoding::Utf16), nullptr);
}

TEST(DocumentStore, RangeChangesApplyInOrderAndUnknownDocumentsAreLeftAlone) {
  DocumentStore store;
  const std::string uri = "file:///a.lirn";
  store.put(uri, "allow é;\n");
  // "é" is one UTF-16 unit and two bytes: the second change counts on the
  // text the first one left.
  const std::vector<ContentChange> changes = {{Range{{0, 6}, {0, 7}}, "xy"}, {Range{{0, 8}, {0, 8}}, "z"}};
  EXPECT_TRUE(store.change(uri, changes, PositionEncoding::Utf16, 2));
  EXPECT_EQ(store.copy_text(uri), "allow xyz;\n");
  EXPECT_FALSE(store.change("file:///closed.lirn", changes, PositionEncoding::Utf16, 2));
  EXPECT_EQ(store.snapshot("file:///closed.lirn"), nullptr);
}

}  // namespace
}  // namespace lirn::server

namespace lirn::server {
namespace {

// Completion answers from the latest published declarations while the newer
// text's analysis is built; the replaced analysis itself is not kept, or the
// next build would find its records shared and read the whole tree again.
TEST(DocumentStore, TheLatestCatalogueOutlivesItsTextButTheAnalysisDoesNot) {
  DocumentStore store;
  const std::string uri = "file:///latest.lirn";
  EXPECT_EQ(store.latest_catalogue(uri), nullptr);
  store.put(uri, "mod m { actor User {} }\nallow a;");
  EXPECT_EQ(store.latest_catalogue(uri), nullptr);  // nothing published yet
  std::weak_ptr<const Analysed> first = store.analysis(uri, PositionEncoding::Utf16);
  const auto first_revision = first.lock()->analysis->revision();
  store.keep_catalogue(uri, first_revision, first.lock()->analysis->shared_completion_catalogue());
  const auto second_revision = store.put(uri, "mod m { actor User {} }\nallow b;");
  EXPECT_TRUE(first.expired());
  ASSERT_NE(store.latest_catalogue(uri), nullptr);
  EXPECT_NE(store.latest_catalogue(uri)->type("User"), nullptr);
  // A late publish of an older revision does not replace a newer one's.
  const auto second = store.analysis(uri, PositionEncoding::Utf16);
  store.keep_catalogue(uri, second_revision, second->analysis->shared_completion_catalogue());
  store.keep_catalogue(uri, first_revision, std::make_shared<const CompletionCatalogue>());
  EXPECT_EQ(store.latest_catalogue(uri), second->analysis->shared_completion_catalogue());
  EXPECT_EQ(store.uris(), std::vector<std::string>{uri});
  store.remove(uri);
  EXPECT_EQ(store.latest_catalogue(uri), nullptr);
  EXPECT_TRUE(store.uris().empty());
}

}  // namespace
}  // namespace lirn::server
