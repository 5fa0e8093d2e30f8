/*
 * Keeps the newest test run of each open document under one mutex; last hands out a shared
 * pointer, so a caller's copy stays valid when remember later replaces the entry.
 */
#include "last_test_runs.hpp"

#include <algorithm>

namespace lirn::server {

void LastTestRuns::remember(const std::string& uri, std::uint64_t revision, const InlineTestRun& run,
                            const std::vector<std::string>& open) {
  std::lock_guard lock(mutex_);
  std::erase_if(runs_, [&](const auto& entry) {
    return entry.first != uri && std::find(open.begin(), open.end(), entry.first) == open.end();
  });
  Kept& kept = runs_[uri];
  // An equal revision is refused as well as an older one; an entry just made by runs_[uri] has a
  // null run, so it is always filled.
  if (kept.run && kept.revision >= revision) return;
  kept = Kept{revision, std::make_shared<const InlineTestRun>(run)};
}

std::shared_ptr<const InlineTestRun> LastTestRuns::last(const std::string& uri) const {
  std::lock_guard lock(mutex_);
  const auto it = runs_.find(uri);
  return it == runs_.end() ? nullptr : it->second.run;
}

}  // namespace lirn::server
