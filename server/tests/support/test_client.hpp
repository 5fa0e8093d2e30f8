// An LSP client for unit tests that drives the real server object through
// its message interface, in process: messages are framed into the
// connection's input and its framed output is parsed back, so every test
// goes through the same decoding, life cycle and dispatch as an editor, in
// milliseconds and without spawning a process.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "jsonrpc/connection.hpp"
#include "lirn_language_server.hpp"

namespace lirn::server::testing {

using jsonrpc::Json;
using namespace std::chrono_literals;

class TestClient {
 public:
  // Starts the server loop on its own thread. Not initialised yet.
  TestClient();
  // Ends the input (as an editor that goes away) and waits for the loop.
  ~TestClient();
  TestClient(const TestClient&) = delete;
  TestClient& operator=(const TestClient&) = delete;

  // Sends `initialize` with `capabilities` and then `initialized`; returns
  // the initialize result.
  Json initialize(Json capabilities = Json::object());

  // Sends a request and waits for its response message (with `result` or
  // `error`); a null Json when none came within `timeout`. Null params are
  // left out of the message, as clients do.
  Json request(const std::string& method, Json params, std::chrono::milliseconds timeout = 5s);
  void notify(const std::string& method, Json params);
  // Writes raw bytes to the server's input, for framing and JSON faults.
  void send_raw(std::string bytes);

  // The params of the `count`-th notification of `method` (from the
  // beginning of the session) that satisfies `accept`; a null Json on
  // timeout.
  Json wait_for(const std::string& method, const std::function<bool(const Json&)>& accept = {},
                std::size_t count = 1, std::chrono::milliseconds timeout = 5s);
  // True once the server has answered the request with this id (waiting up
  // to `timeout` for it).
  bool answered(const Json& id, std::chrono::milliseconds timeout = 5s);
  // Every message of `method` received so far, notifications and requests.
  std::vector<Json> received(const std::string& method);

  // Answers the server's requests of `method` with what `answer` returns;
  // unanswered requests are left pending.
  void answer_requests(const std::string& method, std::function<Json(const Json& params)> answer);

  // Opens a document and waits for its first diagnostics.
  Json open(const std::string& uri, const std::string& text);

  // Ends the input and returns the server loop's exit status.
  int finish();

 private:
  std::size_t read(char* buffer, std::size_t size);
  bool write(jsonrpc::MessagePieces pieces);

  std::mutex mutex_;
  std::condition_variable changed_;
  std::string input_;
  bool input_closed_ = false;
  std::vector<Json> messages_;  // everything the server sent, in order
  std::map<std::string, std::function<Json(const Json&)>> answers_;
  std::int64_t next_id_ = 1;
  int exit_status_ = -1;
  bool finished_ = false;

  jsonrpc::Connection connection_;
  LirnLanguageServer server_;
  std::thread loop_;
};

}  // namespace lirn::server::testing
