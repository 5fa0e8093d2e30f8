// JSON-RPC 2.0 over a framed byte stream: reads messages on the calling
// thread, enforces the LSP life cycle (initialize, shutdown, exit), routes
// requests to a handler table run on a worker pool, and routes responses to
// the client handle. Handlers may run concurrently; registration must finish
// before run().
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <iostream>
#include <string>

#include "jsonrpc/client.hpp"
#include "jsonrpc/framing.hpp"
#include "jsonrpc/log.hpp"
#include "jsonrpc/output.hpp"
#include "jsonrpc/worker_pool.hpp"

namespace lirn::jsonrpc {

using RequestHandler = std::function<Reply(const Json& params)>;
using NotificationHandler = std::function<void(const Json& params)>;

inline constexpr std::size_t kWorkerThreads = 4;

// How long the end of the session waits for a running analysis before the
// process ends without it.
inline constexpr std::chrono::milliseconds kStopGrace{500};

// Where a request runs: on the worker pool, or at once on the reader thread
// for a cheap one that reads no analysis, so it never queues behind work
// that does.
enum class Lane { Workers, Reader };

// What the editor asked to see of the server's work in `$/logTrace`.
enum class Trace { Off, Messages, Verbose };

class Connection {
 public:
  // Throws std::system_error when the worker threads cannot be started.
  Connection(ReadFn read, WriteFn write, std::size_t workers = kWorkerThreads);

  void on_request(const std::string& method, RequestHandler handler, Lane lane = Lane::Workers);
  // Notifications run on the reader thread, in arrival order; a handler
  // with heavy work hands it to post().
  void on_notification(const std::string& method, NotificationHandler handler);

  // Background work (an analysis): dropped if still queued when the
  // session ends.
  void post(std::function<void()> task);
  // Called once when the session ends (exit or the end of the input),
  // before the workers are waited for: it cancels what is running.
  void on_stop(std::function<void()> stop) { on_stop_ = std::move(stop); }
  Client& client() { return client_; }
  Log& log() { return log_; }
  void set_trace(Trace trace) { trace_ = trace; }

  // Serves until `exit` or the end of the input; returns the process exit
  // status (0 after `shutdown` was answered or at the end of input, 1 for
  // `exit` without `shutdown`). Queued requests are still answered, queued
  // analyses are dropped, and running ones get kStopGrace to finish.
  int run();

  // True once the session is ending: running work should stop early.
  bool stopping() const { return stopping_; }
  // False when run() returned while a task was still running; the process
  // must then end without waiting for it.
  bool stopped_cleanly() const { return stopped_cleanly_; }
  // Waits for the tasks still running after run() returned. For an owner
  // that goes on to destroy what those tasks read (a test's server); the
  // language server's process ends instead.
  void join_workers() { pool_.drain_and_stop(); }

 private:
  enum class State { Uninitialized, Initialized, ShutDown };

  // Returns false when the server loop must end.
  bool handle_body(const std::string& body);
  bool handle_message(const Json& message);
  void handle_request(const Json& id, const std::string& method, const Json& params);
  bool handle_notification(const std::string& method, const Json& params);
  void respond(const Json& id, Reply reply);
  void respond_error(const Json& id, int code, const std::string& message);
  void run_request(const Json& id, const std::string& method, const Json& params,
                   const RequestHandler& handler, Trace trace);
  void cancel(const Json& id);
  // The debug log line and `$/logTrace` for one handled message.
  void record(std::string_view kind, const std::string& method, const Json& id,
              std::chrono::steady_clock::duration took, Trace trace);

  Log log_{std::cerr};
  Output output_;
  Client client_;
  FrameReader reader_;
  struct Route {
    RequestHandler handler;
    Lane lane = Lane::Workers;
  };
  std::map<std::string, Route> requests_;
  std::function<void()> on_stop_;
  std::map<std::string, NotificationHandler> notifications_;
  State state_ = State::Uninitialized;
  int exit_status_ = 0;
  std::atomic<Trace> trace_ = Trace::Off;
  std::atomic<bool> stopping_ = false;
  bool stopped_cleanly_ = true;

  // Requests queued or running, by id, so $/cancelRequest can stop those
  // that have not started yet.
  std::mutex cancel_mutex_;
  std::map<std::string, std::shared_ptr<std::atomic<bool>>> in_flight_;

  // Last, so that it goes first: its destructor waits for the workers, which
  // may still be running a task that reads the members above when run()
  // returned without them (a test's connection is destroyed right after).
  WorkerPool pool_;
};

}  // namespace lirn::jsonrpc
