// The last test run of each open document whose tests ran. While an edit
// leaves a file whose tests do not run (a test block or a rule does not
// read), its code lenses show these results, marked as coming from an
// earlier text, instead of vanishing until the file reads again.
// Thread-safe.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "lirn/ide/inline_tests.hpp"

namespace lirn::server {

class LastTestRuns {
 public:
  // Keeps `run` as the document's last one unless a newer revision's is
  // kept already. `open` are the open documents: the others are forgotten.
  void remember(const std::string& uri, std::uint64_t revision, const InlineTestRun& run,
                const std::vector<std::string>& open);
  // The last run kept for `uri`; null when none.
  std::shared_ptr<const InlineTestRun> last(const std::string& uri) const;

 private:
  struct Kept {
    std::uint64_t revision = 0;
    std::shared_ptr<const InlineTestRun> run;
  };
  mutable std::mutex mutex_;
  std::unordered_map<std::string, Kept> runs_;
};

}  // namespace lirn::server
