/*
 * Runs one JSON-RPC session: run() takes frames from the FrameReader on the calling thread,
 * handle_body parses each one, and handle_message checks the envelope and sorts it into a
 * response, a request or a notification. Requests pass a life-cycle check on state_, which only
 * the reader thread touches. They then run at once on the reader thread or are queued on the
 * worker pool. Queued requests are entered in in_flight_ under cancel_mutex_, so `$/cancelRequest`
 * can flag them before they start. Each request ends in respond(), which wraps the reply and sends
 * it through output_, then record(), which logs its timing.
 */
#include "jsonrpc/connection.hpp"

#include <exception>
#include <iostream>

#include "jsonrpc/json_body.hpp"

namespace lirn::jsonrpc {
namespace {

// A float, boolean or null id fails this test, so it is replaced by null wherever a reply would
// echo it.
bool valid_id(const Json& id) { return id.is_string() || id.is_number_integer(); }

// The key is the serialised JSON text, so the string id "1" and the integer id 1 get different
// entries ("\"1\"" versus "1").
std::string id_key(const Json& id) { return serialise(id); }

}  // namespace

Connection::Connection(ReadFn read, WriteFn write, std::size_t workers)
    : output_(std::move(write)), client_(output_), reader_(std::move(read)), pool_(workers) {}

void Connection::on_request(const std::string& method, RequestHandler handler, Lane lane) {
  // Registering a method again replaces its earlier route. The maps are not locked, so every
  // registration happens before run().
  requests_[method] = Route{std::move(handler), lane};
}

void Connection::on_notification(const std::string& method, NotificationHandler handler) {
  notifications_[method] = std::move(handler);
}

void Connection::post(std::function<void()> task) {
  // The wrapper logs any exception so that it does not escape into a worker thread.
  pool_.post(
      [this, task = std::move(task)] {
    try {
      task();
    } catch (const std::exception& e) {
      log_.error(std::string("background task failed: ") + e.what());
    } catch (...) {
      log_.error("background task failed");
    }
  },
      true);
}

// A FrameError is logged and the loop goes on. Only `exit` (handle_body returning false) or the
// end of the input stops it.
int Connection::run() {
  bool running = true;
  while (running) {
    auto result = reader_.next();
    if (auto* frame = std::get_if<Frame>(&result)) {
      if (frame->skipped_garbage) log_.error("skipped bytes that were not a message header");
      running = handle_body(frame->body);
    } else if (auto* error = std::get_if<FrameError>(&result)) {
      log_.error("dropped a message: " + error->message);
      // The body was skipped unread, so its id is unknown and the error goes out with a null id.
      if (error->too_large) respond_error(nullptr, error_code::kInvalidRequest, error->message);
    } else {
      if (std::get<FrameEnd>(result).truncated) log_.error("input ended inside a message");
      running = false;
    }
  }
  // This is set before on_stop_ runs, so tasks that check stopping() already see the end of the
  // session while they are being cancelled.
  stopping_ = true;
  if (on_stop_) on_stop_();
  client_.close();
  // Waits at most kStopGrace. A false result is kept for stopped_cleanly().
  stopped_cleanly_ = pool_.stop_within(kStopGrace);
  if (!stopped_cleanly_) log_.info("ending with an analysis still running");
  // Stays 0 when the input ends without an `exit` notification.
  return exit_status_;
}

bool Connection::handle_body(const std::string& body) {
  auto parsed = parse_body(body);
  if (!parsed) {
    // Sent with a null id, since the id could not be read. Returning true keeps the session going.
    respond_error(nullptr, error_code::kParseError, "Parse error: " + parsed.error());
    return true;
  }
  try {
    return handle_message(*parsed);
  } catch (const std::exception& e) {
    // A member of an unexpected JSON kind deep in a message; drop it.
    log_.error(std::string("dropped a malformed message: ") + e.what());
    return true;
  }
}

bool Connection::handle_message(const Json& message) {
  const auto invalid = [this](const Json& id) {
    respond_error(id, error_code::kInvalidRequest, "Invalid request");
    return true;
  };
  // From here on, every rejection replies with reply_id, so an id of the wrong kind is answered as
  // null. For example, {"id": 1.5} gets an Invalid request error with id null.
  if (!message.is_object()) return invalid(nullptr);
  const auto version = message.find("jsonrpc");
  const Json id = message.contains("id") ? message["id"] : Json();
  const Json reply_id = valid_id(id) ? id : Json();
  if (version == message.end() || *version != "2.0") return invalid(reply_id);

  const auto method = message.find("method");
  if (method == message.end()) {
    // A response to one of our requests.
    if (!valid_id(id)) return invalid(nullptr);
    // An object `error` member wins even if `result` is also present. A missing code or message
    // defaults to 0 or an empty string. A member of the wrong type throws, and handle_body catches
    // it.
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
  // Null parameters count as none: some clients send them so for shutdown
  // and exit, and an exit refused would leave the server running forever.
  const auto given = message.find("params");
  // An absent or null `params` becomes an empty object, so handlers always receive an object or an
  // array.
  const Json params = given != message.end() && !given->is_null() ? *given : Json::object();
  if (!params.is_object() && !params.is_array()) return invalid(reply_id);

  // Tested with contains() rather than valid_id(), so `"id": null` makes the message a request
  // with a bad id, not a notification.
  if (message.contains("id")) {
    if (!valid_id(id)) return invalid(nullptr);
    handle_request(id, method->get<std::string>(), params);
    return true;
  }
  return handle_notification(method->get<std::string>(), params);
}

void Connection::handle_request(const Json& id, const std::string& method, const Json& params) {
  // `initialize` is checked before the state tests, because it is the one request accepted while
  // uninitialised.
  if (method == "initialize") {
    if (state_ != State::Uninitialized) {
      log_.error("received duplicate `initialize` request, ignoring");
      respond_error(id, error_code::kInvalidRequest, "Invalid request");
      return;
    }
    // Answered on the reader thread, so no later message is handled before
    // the server is initialised.
    const auto handler = requests_.find(method);
    // Without a registered handler, `initialize` is answered with an empty object.
    const RequestHandler fallback = [](const Json&) -> Reply { return Json::object(); };
    run_request(id, method, params, handler != requests_.end() ? handler->second.handler : fallback, trace_);
    // Set even when the handler failed, since run_request turns every exception into an error
    // reply.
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
  // `shutdown` is always answered here with a null result; a handler registered for it is never
  // consulted.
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
  // A Reader-lane request runs inline, using the trace setting of this moment.
  if (handler->second.lane == Lane::Reader) {
    run_request(id, method, params, handler->second.handler, trace_);
    return;
  }
  // The flag is shared by the in_flight_ entry and the queued task; cancel() sets it and the task
  // reads it.
  auto flag = std::make_shared<std::atomic<bool>>(false);
  {
    std::lock_guard lock(cancel_mutex_);
    in_flight_[id_key(id)] = flag;
  }
  // The trace setting when the request arrived decides whether it is
  // traced, however late it runs.
  pool_.post([this, id, method, params, flag, &handler = handler->second.handler, trace = trace_.load()] {
    // Only a request that has not started yet can be cancelled. Once run_request begins, setting
    // the flag changes nothing.
    if (flag->load()) {
      respond_error(id, error_code::kRequestCancelled, "Request cancelled");
    } else {
      run_request(id, method, params, handler, trace);
    }
    std::lock_guard lock(cancel_mutex_);
    // Removed after the reply, so a late `$/cancelRequest` finds nothing to do.
    in_flight_.erase(id_key(id));
  });
}

bool Connection::handle_notification(const std::string& method, const Json& params) {
  if (method == "exit") {
    // `exit` is honoured in any state. The status is 0 only if `shutdown` came first.
    exit_status_ = state_ == State::ShutDown ? 0 : 1;
    return false;
  }
  // Before initialize and after shutdown, notifications are dropped.
  if (state_ != State::Initialized) return true;
  if (method == "$/cancelRequest") {
    // A cancel without an id is ignored; notifications never get a reply.
    if (params.is_object() && params.contains("id")) cancel(params["id"]);
    return true;
  }
  const auto handler = notifications_.find(method);
  // Unknown notifications are dropped without a reply, as JSON-RPC requires.
  if (handler == notifications_.end()) return true;
  const auto started = std::chrono::steady_clock::now();
  try {
    handler->second(params);
    // record() is reached only when the handler returned normally; a std::exception is logged
    // without timing.
    record("notification", method, Json(), std::chrono::steady_clock::now() - started, trace_);
  } catch (const std::exception& e) {
    log_.error("notification " + method + " failed: " + e.what());
  }
  return true;
}

void Connection::cancel(const Json& id) {
  std::lock_guard lock(cancel_mutex_);
  // An id that is unknown or already finished is ignored.
  if (auto it = in_flight_.find(id_key(id)); it != in_flight_.end()) it->second->store(true);
}

void Connection::run_request(const Json& id, const std::string& method, const Json& params,
                             const RequestHandler& handler, Trace trace) {
  Reply reply;
  const auto started = std::chrono::steady_clock::now();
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
  // Taken before the reply is moved into respond().
  const bool failed = !reply;
  respond(id, std::move(reply));
  record(failed ? "request (failed)" : "request", method, id, std::chrono::steady_clock::now() - started, trace);
}

void Connection::record(std::string_view kind, const std::string& method, const Json& id,
                        std::chrono::steady_clock::duration took, Trace trace) {
  // Nothing is built when neither debug logging nor tracing wants the line.
  if (!log_.enabled(Log::Level::Debug) && trace == Trace::Off) return;
  const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(took).count();
  std::string line = std::string(kind) + " " + method;
  if (!id.is_null()) line += " id " + serialise(id);
  // Prints milliseconds with one decimal, truncated. For example, 12345 µs gives 12345/1000 = 12
  // and 12345%1000/100 = 3, so "12.3 ms".
  line += " took " + std::to_string(micros / 1000) + "." + std::to_string(micros % 1000 / 100) + " ms";
  log_.debug(line);
  // Sent for Messages as well as Verbose tracing.
  if (trace != Trace::Off) client_.notify("$/logTrace", {{"message", line}});
}

void Connection::respond(const Json& id, Reply reply) {
  Json message{{"jsonrpc", "2.0"}, {"id", id}};
  if (reply) {
    message["result"] = std::move(*reply);  // a result can be megabytes of JSON
  } else {
    message["error"] = {{"code", reply.error().code}, {"message", reply.error().message}};
  }
  // A failed send is only logged; the session goes on.
  if (!output_.send(message)) log_.error("failed to send response");
}

void Connection::respond_error(const Json& id, int code, const std::string& message) {
  respond(id, tl::make_unexpected(ResponseError{code, message}));
}

}  // namespace lirn::jsonrpc
