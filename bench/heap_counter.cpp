// The replacement operator new/delete behind HeapPeak. Sizes come from
// malloc_usable_size so a free is counted exactly as its allocation was.
#include "heap_counter.hpp"

#include <malloc.h>

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace {

// g_counting gates all bookkeeping. g_live is the bytes allocated and not yet freed, and g_peak is
// its highest value since the last reset.
std::atomic<bool> g_counting{false};
std::atomic<std::int64_t> g_live{0};
std::atomic<std::int64_t> g_peak{0};

void note_allocation(void* p) {
  if (!g_counting.load(std::memory_order_relaxed) || p == nullptr) return;
  const auto size = static_cast<std::int64_t>(malloc_usable_size(p));
  const auto now = g_live.fetch_add(size) + size;
  auto peak = g_peak.load();
  // On failure compare_exchange_weak reloads peak with the stored value, so the loop ends once the
  // stored peak is at least now.
  while (now > peak && !g_peak.compare_exchange_weak(peak, now)) {
  }
}

void note_release(void* p) {
  if (!g_counting.load(std::memory_order_relaxed) || p == nullptr) return;
  g_live.fetch_sub(static_cast<std::int64_t>(malloc_usable_size(p)));
}

}  // namespace

namespace lirn::bench {

HeapPeak::HeapPeak() {
  // Both totals are reset before counting is switched on, so no allocation is added to a stale
  // total.
  g_live = 0;
  g_peak = 0;
  g_counting = true;
}

HeapPeak::~HeapPeak() { g_counting = false; }

std::int64_t HeapPeak::peak() const { return g_peak.load(); }

}  // namespace lirn::bench

void* operator new(std::size_t size) {
  // A zero-byte request still gets a distinct non-null block, as operator new must return one.
  void* p = std::malloc(size == 0 ? 1 : size);
  if (p == nullptr) throw std::bad_alloc();
  note_allocation(p);
  return p;
}

void operator delete(void* p) noexcept {
  note_release(p);
  std::free(p);
}

// The sized form forwards to the unsized one, so each release is counted once.
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }
