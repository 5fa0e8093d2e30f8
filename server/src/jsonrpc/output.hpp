// The one writer of outgoing messages: frames each message and writes it
// whole under a mutex, so concurrent senders never interleave. Thread-safe.
#pragma once

#include <functional>
#include <mutex>
#include <string_view>

#include "jsonrpc/json_body.hpp"

namespace lirn::jsonrpc {

// Writes all of `bytes`; returns false when the output is gone.
using WriteFn = std::function<bool(std::string_view bytes)>;

class Output {
 public:
  explicit Output(WriteFn write) : write_(std::move(write)) {}

  // False when the message could not be written (the output is closed).
  bool send(const Json& message);

 private:
  std::mutex mutex_;
  WriteFn write_;
};

}  // namespace lirn::jsonrpc
