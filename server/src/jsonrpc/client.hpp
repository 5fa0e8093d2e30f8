// The handle through which handlers talk to the editor: notifications and
// server-to-client requests whose responses are matched by id. Thread-safe;
// shared by every handler.
#pragma once

#include <cstdint>
#include <future>
#include <map>
#include <mutex>
#include <string>

#include <tl/expected.hpp>

#include "jsonrpc/json_body.hpp"
#include "jsonrpc/output.hpp"

namespace lirn::jsonrpc {

struct ResponseError {
  int code = 0;
  std::string message;
};

using Reply = tl::expected<Json, ResponseError>;

// JSON-RPC and LSP error codes.
namespace error_code {
inline constexpr int kParseError = -32700;
inline constexpr int kInvalidRequest = -32600;
inline constexpr int kMethodNotFound = -32601;
inline constexpr int kInvalidParams = -32602;
inline constexpr int kInternalError = -32603;
inline constexpr int kServerNotInitialized = -32002;
inline constexpr int kRequestCancelled = -32800;
}  // namespace error_code

class Client {
 public:
  explicit Client(Output& output) : output_(output) {}

  // Sends a notification; a failure (closed output) is reported on stderr
  // and otherwise ignored.
  void notify(const std::string& method, Json params);

  // Sends a request; the future is fulfilled when the editor answers, or
  // with an error once the connection has closed.
  std::future<Reply> request(const std::string& method, Json params);

  // Called by the reader for every response message. Unknown ids are ignored.
  void deliver(const Json& id, Reply reply);

  // Fails every pending and future request: the editor can no longer answer.
  void close();

 private:
  Output& output_;
  std::mutex mutex_;
  std::int64_t next_id_ = 1;
  std::map<std::int64_t, std::promise<Reply>> pending_;
  bool closed_ = false;
};

}  // namespace lirn::jsonrpc
