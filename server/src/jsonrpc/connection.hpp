// JSON-RPC 2.0 over a framed byte stream: reads messages on the calling
// thread, enforces the LSP life cycle (initialize, shutdown, exit), routes
// requests to a handler table run on a worker pool, and routes responses to
// the client handle. Handlers may run concurrently; registration must finish
// before run().
#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "jsonrpc/client.hpp"
#include "jsonrpc/framing.hpp"
#include "jsonrpc/output.hpp"
#include "jsonrpc/worker_pool.hpp"

namespace lirn::jsonrpc {

using RequestHandler = std::function<Reply(const Json& params)>;
using NotificationHandler = std::function<void(const Json& params)>;

inline constexpr std::size_t kWorkerThreads = 4;

class Connection {
 public:
  // Throws std::system_error when the worker threads cannot be started.
  Connection(ReadFn read, WriteFn write, std::size_t workers = kWorkerThreads);

  // Requests run on the worker pool.
  void on_request(const std::string& method, RequestHandler handler);
  // Notifications run on the reader thread, in arrival order; a handler
  // with heavy work hands it to post().
  void on_notification(const std::string& method, NotificationHandler handler);

  void post(std::function<void()> task);
  Client& client() { return client_; }

  // Serves until `exit` or the end of the input; returns the process exit
  // status (0 after `shutdown` was answered or at the end of input, 1 for
  // `exit` without `shutdown`). Queued work finishes before it returns.
  int run();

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
                   const RequestHandler& handler);
  void cancel(const Json& id);

  Output output_;
  Client client_;
  FrameReader reader_;
  WorkerPool pool_;
  std::map<std::string, RequestHandler> requests_;
  std::map<std::string, NotificationHandler> notifications_;
  State state_ = State::Uninitialized;
  int exit_status_ = 0;

  // Requests queued or running, by id, so $/cancelRequest can stop those
  // that have not started yet.
  std::mutex cancel_mutex_;
  std::map<std::string, std::shared_ptr<std::atomic<bool>>> in_flight_;
};

}  // namespace lirn::jsonrpc
