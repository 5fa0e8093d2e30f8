// The handle through which handlers talk to the editor: notifications and
// server-to-client requests whose responses are matched by id. Thread-safe;
// shared by every handler.
#pragma once

#include <cstdint>
#include <functional>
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

  // Called once with the editor's answer: on the reader thread when it
  // arrives, or with an error when the connection closes first (or the
  // request cannot be sent). It must be quick and must not wait for the
  // editor, since the reader handles no other message meanwhile.
  using AnswerHandler = std::function<void(Reply)>;

  // Sends a request and returns at once; nobody waits for the answer.
  void request(const std::string& method, Json params, AnswerHandler on_answer);

  // Called by the reader for every response message. Unknown ids are ignored.
  void deliver(const Json& id, Reply reply);

  // Fails every pending and future request: the editor can no longer answer.
  void close();

 private:
  Output& output_;
  std::mutex mutex_;
  std::int64_t next_id_ = 1;
  std::map<std::int64_t, AnswerHandler> pending_;
  bool closed_ = false;
};

}  // namespace lirn::jsonrpc
