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

std::future<Reply> Client::request(const std::string& method, Json params) {
  std::promise<Reply> promise;
  auto future = promise.get_future();
  std::int64_t id = 0;
  {
    std::lock_guard lock(mutex_);
    if (closed_) {
      promise.set_value(connection_closed());
      return future;
    }
    id = next_id_++;
    pending_.emplace(id, std::move(promise));
  }
  Json message{{"jsonrpc", "2.0"}, {"id", id}, {"method", method}, {"params", std::move(params)}};
  if (!output_.send(message)) deliver(id, connection_closed());
  return future;
}

void Client::deliver(const Json& id, Reply reply) {
  if (!id.is_number_integer()) return;
  std::promise<Reply> promise;
  {
    std::lock_guard lock(mutex_);
    auto it = pending_.find(id.get<std::int64_t>());
    if (it == pending_.end()) return;
    promise = std::move(it->second);
    pending_.erase(it);
  }
  promise.set_value(std::move(reply));
}

void Client::close() {
  std::map<std::int64_t, std::promise<Reply>> pending;
  {
    std::lock_guard lock(mutex_);
    closed_ = true;
    pending.swap(pending_);
  }
  for (auto& [id, promise] : pending) promise.set_value(connection_closed());
}

}  // namespace lirn::jsonrpc
