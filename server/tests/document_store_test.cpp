// Readers work on a snapshot of a document's text, outside the store's lock:
// a long request must not hold up the editor's next change, and the change
// must not pull the text out from under the request.
#include <gtest/gtest.h>

#include <string>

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
