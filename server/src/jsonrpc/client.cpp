/*
 * Sends notifications and id-matched requests over the output. Each request's handler waits in
 * pending_ until deliver or close hands it a reply. Ids start at 1 and grow under the mutex; once
 * close sets closed_, new requests are answered at once with the connection-closed error. Handlers
 * are always called with the mutex released.
 */
#include "jsonrpc/client.hpp"

#include <iostream>

namespace lirn::jsonrpc {
namespace {

Reply connection_closed() {
  return tl::make_unexpected(ResponseError{error_code::kInternalError, "connection closed"});
}

}  // namespace

void Client::notify(const std::string& method, Json params) {
  Json message{{"jsonrpc", "2.0"}, {"method", method}, {"params", std::move(params)}};
  if (!output_.send(message)) std::cerr << "failed to send notification\n";
}

void Client::request(const std::string& method, Json params, AnswerHandler on_answer) {
  std::int64_t id = 0;
  {
    std::unique_lock lock(mutex_);
    if (closed_) {
      // Unlocked first, so a handler that sends another request does not block on this mutex.
      lock.unlock();
      on_answer(connection_closed());
      return;
    }
    id = next_id_++;
    pending_.emplace(id, std::move(on_answer));
  }
  Json message{{"jsonrpc", "2.0"}, {"id", id}, {"method", method}};
  // A request without parameters leaves them out: JSON-RPC allows only an
  // object or an array there.
  if (!params.is_null()) message["params"] = std::move(params);
  // The handler is already registered, so a failed send removes and answers it through deliver,
  // keeping it to exactly one call.
  if (!output_.send(message)) deliver(id, connection_closed());
}

void Client::deliver(const Json& id, Reply reply) {
  if (!id.is_number_integer()) return;
  AnswerHandler on_answer;
  {
    std::lock_guard lock(mutex_);
    auto it = pending_.find(id.get<std::int64_t>());
    if (it == pending_.end()) return;
    on_answer = std::move(it->second);
    pending_.erase(it);
  }
  on_answer(std::move(reply));
}

void Client::close() {
  std::map<std::int64_t, AnswerHandler> pending;
  {
    std::lock_guard lock(mutex_);
    closed_ = true;
    // Swapped out and called after unlocking, so a handler that requests again sees closed_ and is
    // answered at once.
    pending.swap(pending_);
  }
  for (auto& [id, on_answer] : pending) on_answer(connection_closed());
}

}  // namespace lirn::jsonrpc
