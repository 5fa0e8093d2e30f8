// Counts live heap bytes through a replacement operator new, so a benchmark
// can report the most memory an operation holds at once. Counting is off
// until a HeapPeak is alive; off, each allocation pays one relaxed load.
#pragma once

#include <cstdint>

namespace lirn::bench {

// Measures from construction: peak() is the high-water mark of bytes
// allocated and not yet freed since then. One at a time.
class HeapPeak {
 public:
  HeapPeak();
  ~HeapPeak();
  HeapPeak(const HeapPeak&) = delete;
  HeapPeak& operator=(const HeapPeak&) = delete;
  std::int64_t peak() const;
};

}  // namespace lirn::bench
