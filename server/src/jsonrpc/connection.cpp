#include "jsonrpc/connection.hpp"

#include <exception>
#include <iostream>

#include "jsonrpc/json_body.hpp"

namespace lirn::jsonrpc {
namespace {

bool valid_id(const Json& id) { return id.is_string() || id.is_number_integer(); }

std::string id_key(const Json& id) { return serialise(id); }

}  // namespace

Connection::Connection(ReadFn read, WriteFn write, std::size_t workers)
    : output_(std::move(write)), client_(output_), reader_(std::move(read)), pool_(workers) {}

void Connection::on_request(const std::string& method, RequestHandler handler) {
  requests_[method] = std::move(handler);
}

void Connection::on_notification(const std::string& method, NotificationHandler handler) {
  notifications_[method] = std::move(handler);
}

void Connection::post(std::function<void()> task) {
  pool_.post([task = std::move(task)] {
    try {
      task();
    } catch (const std::exception& e) {
      std::cerr << "background task failed: " << e.what() << '\n';
    } catch (...) {
      std::cerr << "background task failed\n";
    }
  });
}

int Connection::run() {
  bool running = true;
  while (running) {
    auto result = reader_.next();
    if (auto* frame = std::get_if<Frame>(&result)) {
      if (frame->skipped_garbage) std::cerr << "skipped bytes that were not a message header\n";
      running = handle_body(frame->body);
    } else if (auto* error = std::get_if<FrameError>(&result)) {
      std::cerr << "dropped a message: " << error->message << '\n';
      if (error->too_large) respond_error(nullptr, error_code::kInvalidRequest, error->message);
    } else {
      if (std::get<FrameEnd>(result).truncated) std::cerr << "input ended inside a message\n";
      running = false;
    }
  }
  client_.close();
  pool_.drain_and_stop();
  return exit_status_;
}

bool Connection::handle_body(const std::string& body) {
  auto parsed = parse_body(body);
  if (!parsed) {
    respond_error(nullptr, error_code::kParseError, "Parse error: " + parsed.error());
    return true;
  }
  try {
    return handle_message(*parsed);
  } catch (const std::exception& e) {
    // A member of an unexpected JSON kind deep in a message; drop it.
    std::cerr << "dropped a malformed message: " << e.what() << '\n';
    return true;
  }
}

bool Connection::handle_message(const Json& message) {
  const auto invalid = [this](const Json& id) {
    respond_error(id, error_code::kInvalidRequest, "Invalid request");
    return true;
  };
  if (!message.is_object()) return invalid(nullptr);
  const auto version = message.find("jsonrpc");
  const Json id = message.contains("id") ? message["id"] : Json();
  const Json reply_id = valid_id(id) ? id : Json();
  if (version == message.end() || *version != "2.0") return invalid(reply_id);

  const auto method = message.find("method");
  if (method == message.end()) {
    // A response to one of our requests.
    if (!valid_id(id)) return invalid(nullptr);
    if (const auto error = message.find("error"); error != message.end() && error->is_object()) {
      client_.deliver(id, tl::make_unexpected(ResponseError{error->value("code", 0),
                                                            error->value("message", std::string())}));
    } else if (message.contains("result")) {
      client_.deliver(id, message["result"]);
    } else {
      return invalid(id);
    }
    return true;
  }
  if (!method->is_string()) return invalid(reply_id);
  const Json params = message.contains("params") ? message["params"] : Json::object();
  if (!params.is_object() && !params.is_array()) return invalid(reply_id);

  if (message.contains("id")) {
    if (!valid_id(id)) return invalid(nullptr);
    handle_request(id, method->get<std::string>(), params);
    return true;
  }
  return handle_notification(method->get<std::string>(), params);
}

void Connection::handle_request(const Json& id, const std::string& method, const Json& params) {
  if (method == "initialize") {
    if (state_ != State::Uninitialized) {
      std::cerr << "received duplicate `initialize` request, ignoring\n";
      respond_error(id, error_code::kInvalidRequest, "Invalid request");
      return;
    }
    // Answered on the reader thread, so no later message is handled before
    // the server is initialised.
    const auto handler = requests_.find(method);
    run_request(id, method, params, handler != requests_.end() ? handler->second
                                                                : [](const Json&) -> Reply {
                                                                    return Json::object();
                                                                  });
    state_ = State::Initialized;
    return;
  }
  if (state_ == State::Uninitialized) {
    respond_error(id, error_code::kServerNotInitialized, "Server not initialized");
    return;
  }
  if (state_ == State::ShutDown) {
    respond_error(id, error_code::kInvalidRequest, "Invalid request");
    return;
  }
  if (method == "shutdown") {
    state_ = State::ShutDown;
    respond(id, Json());
    return;
  }
  const auto handler = requests_.find(method);
  if (handler == requests_.end()) {
    respond_error(id, error_code::kMethodNotFound, "Method not found");
    return;
  }
  auto flag = std::make_shared<std::atomic<bool>>(false);
  {
    std::lock_guard lock(cancel_mutex_);
    in_flight_[id_key(id)] = flag;
  }
  pool_.post([this, id, method, params, flag, &handler = handler->second] {
    if (flag->load()) {
      respond_error(id, error_code::kRequestCancelled, "Request cancelled");
    } else {
      run_request(id, method, params, handler);
    }
    std::lock_guard lock(cancel_mutex_);
    in_flight_.erase(id_key(id));
  });
}

bool Connection::handle_notification(const std::string& method, const Json& params) {
  if (method == "exit") {
    exit_status_ = state_ == State::ShutDown ? 0 : 1;
    return false;
  }
  // Before initialize and after shutdown, notifications are dropped.
  if (state_ != State::Initialized) return true;
  if (method == "$/cancelRequest") {
    if (params.is_object() && params.contains("id")) cancel(params["id"]);
    return true;
  }
  const auto handler = notifications_.find(method);
  if (handler == notifications_.end()) return true;
  try {
    handler->second(params);
  } catch (const std::exception& e) {
    std::cerr << "notification " << method << " failed: " << e.what() << '\n';
  }
  return true;
}

void Connection::cancel(const Json& id) {
  std::lock_guard lock(cancel_mutex_);
  if (auto it = in_flight_.find(id_key(id)); it != in_flight_.end()) it->second->store(true);
}

void Connection::run_request(const Json& id, const std::string& method, const Json& params,
                             const RequestHandler& handler) {
  Reply reply;
  try {
    reply = handler(params);
  } catch (const nlohmann::json::exception& e) {
    reply = tl::make_unexpected(
        ResponseError{error_code::kInvalidParams, "Invalid params for " + method + ": " + e.what()});
  } catch (const std::exception& e) {
    reply = tl::make_unexpected(
        ResponseError{error_code::kInternalError, "Internal error in " + method + ": " + e.what()});
  } catch (...) {
    reply = tl::make_unexpected(ResponseError{error_code::kInternalError, "Internal error in " + method});
  }
  respond(id, std::move(reply));
}

void Connection::respond(const Json& id, Reply reply) {
  Json message{{"jsonrpc", "2.0"}, {"id", id}};
  if (reply) {
    message["result"] = std::move(*reply);  // a result can be megabytes of JSON
  } else {
    message["error"] = {{"code", reply.error().code}, {"message", reply.error().message}};
  }
  if (!output_.send(message)) std::cerr << "failed to send response\n";
}

void Connection::respond_error(const Json& id, int code, const std::string& message) {
  respond(id, tl::make_unexpected(ResponseError{code, message}));
}

}  // namespace lirn::jsonrpc
