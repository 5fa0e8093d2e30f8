/*
 * Implements the in-process test client: the server's connection reads from a string buffer that
 * send_raw, notify and request append framed messages to, and each framed message the server
 * writes is parsed and appended to a message list. One mutex guards both sides and one condition
 * variable wakes every waiter when input arrives, input closes or a message is recorded, so
 * request, wait_for and answered rescan the whole list until their message appears or the timeout
 * passes. The loop thread runs the connection until finish closes the input.
 */
#include "support/test_client.hpp"

#include <algorithm>
#include <cstring>

#include "jsonrpc/framing.hpp"

namespace lirn::server::testing {

// Members are built in declaration order, so connection_ exists before server_ takes it and both
// exist before loop_ starts running the connection on its own thread.
TestClient::TestClient()
    : connection_([this](char* buffer, std::size_t size) { return read(buffer, size); },
                  [this](jsonrpc::MessagePieces pieces) { return write(pieces); }),
      server_(connection_),
      loop_([this] { exit_status_ = connection_.run(); }) {}

TestClient::~TestClient() {
  finish();
  // The server is destroyed before the connection: an analysis still
  // running when the connection stopped (the process would end without it)
  // must be over by then.
  connection_.join_workers();
}

// Only the first call closes the input and joins the loop thread; later calls just return the exit
// status it stored.
int TestClient::finish() {
  if (!finished_) {
    {
      std::lock_guard lock(mutex_);
      // The flag is set under the lock before notifying, so a read waiting on the condition cannot
      // miss it.
      input_closed_ = true;
    }
    changed_.notify_all();
    loop_.join();
    finished_ = true;
  }
  return exit_status_;
}

// Blocks until bytes are queued or the input is closed, and returns 0 only once the input is
// closed and fully drained.
std::size_t TestClient::read(char* buffer, std::size_t size) {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return !input_.empty() || input_closed_; });
  // Hands over at most size bytes and leaves the rest queued, so one message may reach the server
  // over several reads.
  const std::size_t take = std::min(size, input_.size());
  std::memcpy(buffer, input_.data(), take);
  input_.erase(0, take);
  return take;
}

// The server writes one whole framed message per call.
bool TestClient::write(jsonrpc::MessagePieces pieces) {
  const std::string bytes = jsonrpc::joined(pieces);
  // The body follows the blank line that ends the header; a write with no such line is reported as
  // failed.
  const auto body_start = bytes.find("\r\n\r\n");
  if (body_start == std::string_view::npos) return false;
  // The 4 skips the CRLF CRLF separator itself.
  Json message = Json::parse(bytes.substr(body_start + 4));
  std::function<Json(const Json&)> answer;
  {
    std::lock_guard lock(mutex_);
    // Only a server request, with both a method and an id, can have a registered answer; it is
    // copied out so it runs without the lock held.
    if (message.contains("method") && message.contains("id")) {
      if (auto it = answers_.find(message["method"].get<std::string>()); it != answers_.end()) answer = it->second;
    }
    messages_.push_back(message);
  }
  changed_.notify_all();
  // The reply is queued only after the lock is released, because send_raw takes the same
  // non-recursive mutex.
  if (answer) {
    send_raw(jsonrpc::frame_message(
        Json{{"jsonrpc", "2.0"}, {"id", message["id"]}, {"result", answer(message["params"])}}.dump()));
  }
  return true;
}

void TestClient::send_raw(std::string bytes) {
  {
    std::lock_guard lock(mutex_);
    input_ += bytes;
  }
  changed_.notify_all();
}

namespace {

// A null id makes a notification and null params are left out, so notify and request share this
// builder.
Json make_message(const Json& id, const std::string& method, Json params) {
  Json out{{"jsonrpc", "2.0"}, {"method", method}};
  if (!id.is_null()) out["id"] = id;
  if (!params.is_null()) out["params"] = std::move(params);
  return out;
}

// A message's parameters, null when it has none (a request may leave them
// out); reading a missing key of a const JSON object is undefined.
Json params_of(const Json& message) { return message.value("params", Json()); }

}  // namespace

void TestClient::notify(const std::string& method, Json params) {
  send_raw(jsonrpc::frame_message(make_message(Json(), method, std::move(params)).dump()));
}

// Ids come from a counter read under the lock, starting at 1, so concurrent requests never share
// one.
Json TestClient::request(const std::string& method, Json params, std::chrono::milliseconds timeout) {
  std::int64_t id = 0;
  {
    std::lock_guard lock(mutex_);
    id = next_id_++;
  }
  send_raw(jsonrpc::frame_message(make_message(id, method, std::move(params)).dump()));
  std::unique_lock lock(mutex_);
  Json found;
  changed_.wait_for(lock, timeout, [&] {
    for (const auto& message : messages_) {
      // A response has no method, so a server request that happens to carry the same id is
      // skipped; on timeout found stays null.
      if (!message.contains("method") && message.value("id", Json()) == id) {
        found = message;
        return true;
      }
    }
    return false;
  });
  return found;
}

Json TestClient::wait_for(const std::string& method, const std::function<bool(const Json&)>& accept,
                          std::size_t count, std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  Json found;
  changed_.wait_for(lock, timeout, [&] {
    std::size_t seen = 0;
    for (const auto& message : messages_) {
      // Counting starts at the first message of the session, so count 2 means the second matching
      // notification ever received, not the second from now.
      if (message.value("method", "") != method || (accept && !accept(params_of(message)))) continue;
      if (++seen == count) {
        found = params_of(message);
        return true;
      }
    }
    return false;
  });
  return found;
}

bool TestClient::answered(const Json& id, std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, timeout, [&] {
    return std::any_of(messages_.begin(), messages_.end(), [&](const Json& message) {
      return !message.contains("method") && message.value("id", Json()) == id;
    });
  });
}

// A copy taken under the lock; messages arriving afterwards are not in it.
std::vector<Json> TestClient::received(const std::string& method) {
  std::lock_guard lock(mutex_);
  std::vector<Json> out;
  for (const auto& message : messages_) {
    if (message.value("method", "") == method) out.push_back(params_of(message));
  }
  return out;
}

void TestClient::answer_requests(const std::string& method, std::function<Json(const Json&)> answer) {
  std::lock_guard lock(mutex_);
  answers_[method] = std::move(answer);
}

Json TestClient::initialize(Json capabilities) {
  Json response = request("initialize", {{"processId", nullptr}, {"capabilities", std::move(capabilities)}});
  notify("initialized", Json::object());
  // Only the initialize response's result is returned, null if it carried an error or none came in
  // time.
  return response.value("result", Json());
}

Json TestClient::open(const std::string& uri, const std::string& text) {
  const auto mine = [&uri](const Json& params) { return params.value("uri", "") == uri; };
  // Counted before the open, so the first publish after it is the one awaited.
  const auto earlier = received("textDocument/publishDiagnostics");
  // If one publish for this URI was already received, count is 1 and the wait is for the second
  // matching publish, which is the first after this open.
  const auto count = static_cast<std::size_t>(std::count_if(earlier.begin(), earlier.end(), mine));
  notify("textDocument/didOpen",
         {{"textDocument", {{"uri", uri}, {"languageId", "lirn"}, {"version", 1}, {"text", text}}}});
  return wait_for("textDocument/publishDiagnostics", mine, count + 1);
}

}  // namespace lirn::server::testing
