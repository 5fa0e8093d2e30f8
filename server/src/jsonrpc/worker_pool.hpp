// A fixed pool of worker threads running queued tasks in arrival order.
// Thread-safe. The constructor throws std::system_error when the threads
// cannot be started.
#pragma once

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

  void post(std::function<void()> task);

  // Runs every task already queued, then stops the threads. Idempotent.
  void drain_and_stop();

 private:
  void work();

  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<std::function<void()>> queue_;
  bool stopping_ = false;
  std::size_t running_ = 0;  // tasks taken from the queue and not yet finished
  std::vector<std::thread> threads_;
};

}  // namespace lirn::jsonrpc
