#include "jsonrpc/worker_pool.hpp"

#include <chrono>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace lirn::jsonrpc {

namespace {

// How long the pool must be idle before freed memory goes back. Memory given
// back is faulted in again by the next analysis, which on a large document
// costs as much as the parse itself; a pause between keystrokes is shorter.
constexpr auto kIdleBeforeTrim = std::chrono::seconds(1);

// The allocator keeps freed memory for reuse. A parse of a large document
// frees tens of megabytes, which an idle server should not go on holding.
void return_free_memory() {
#if defined(__GLIBC__)
  malloc_trim(0);
#endif
}

}  // namespace

WorkerPool::WorkerPool(std::size_t threads) {
  try {
    for (std::size_t i = 0; i < threads; ++i) {
      {
        std::lock_guard lock(mutex_);
        ++live_threads_;
      }
      threads_.emplace_back([this] { work(); });
    }
  } catch (...) {
    {
      std::lock_guard lock(mutex_);
      live_threads_ = threads_.size();
    }
    drain_and_stop();
    throw;
  }
}

WorkerPool::~WorkerPool() { drain_and_stop(); }

void WorkerPool::post(std::function<void()> task, bool discardable) {
  {
    std::lock_guard lock(mutex_);
    if (stopping_) return;
    queue_.push_back(Task{std::move(task), discardable});
  }
  ready_.notify_one();
}

void WorkerPool::drain_and_stop() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  ready_.notify_all();
  for (auto& thread : threads_) {
    if (thread.joinable()) thread.join();
  }
  threads_.clear();
}

bool WorkerPool::stop_within(std::chrono::milliseconds grace) {
  {
    std::unique_lock lock(mutex_);
    stopping_ = true;
    std::erase_if(queue_, [](const Task& task) { return task.discardable; });
    ready_.notify_all();
    if (!finished_.wait_for(lock, grace, [this] { return live_threads_ == 0; })) return false;
  }
  drain_and_stop();
  return true;
}

void WorkerPool::work() {
  bool last_to_finish = false;
  for (;;) {
    Task task;
    {
      std::unique_lock lock(mutex_);
      const auto has_work = [this] { return stopping_ || !queue_.empty(); };
      // Memory goes back once the whole pool has had nothing to do for a
      // moment, not after every task: a burst of requests would pay for it
      // each time, and a trim holds up every thread that allocates.
      if (last_to_finish && !ready_.wait_for(lock, kIdleBeforeTrim, has_work) && running_ == 0) {
        lock.unlock();
        return_free_memory();
        lock.lock();
      }
      ready_.wait(lock, has_work);
      if (queue_.empty()) {
        if (--live_threads_ == 0) finished_.notify_all();
        return;
      }
      task = std::move(queue_.front());
      queue_.pop_front();
      ++running_;
    }
    task.run();
    std::lock_guard lock(mutex_);
    last_to_finish = --running_ == 0 && queue_.empty();
  }
}

}  // namespace lirn::jsonrpc
