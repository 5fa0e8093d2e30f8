// A fixed pool of worker threads running queued tasks in arrival order.
// Thread-safe. The constructor throws std::system_error when the threads
// cannot be started.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace lirn::jsonrpc {

class WorkerPool {
 public:
  explicit WorkerPool(std::size_t threads);
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  // A discardable task (an analysis whose result nobody will read once the
  // editor has gone) is dropped by stop_within instead of being run.
  void post(std::function<void()> task, bool discardable = false);

  // Runs every task already queued, then stops the threads. Idempotent.
  void drain_and_stop();

  // Drops the queued discardable tasks, runs the others, and waits up to
  // `grace` for the threads to finish. True when they all have (they are
  // then joined); false when some task is still running, in which case the
  // caller must end the process rather than wait for it.
  bool stop_within(std::chrono::milliseconds grace);

 private:
  struct Task {
    std::function<void()> run;
    bool discardable = false;
  };

  void work();

  std::mutex mutex_;
  std::condition_variable ready_;
  std::condition_variable finished_;
  std::size_t live_threads_ = 0;
  std::deque<Task> queue_;
  bool stopping_ = false;
  std::size_t running_ = 0;  // tasks taken from the queue and not yet finished
  std::vector<std::thread> threads_;
};

}  // namespace lirn::jsonrpc
