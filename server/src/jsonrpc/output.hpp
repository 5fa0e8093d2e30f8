// The one writer of outgoing messages: frames each message and writes it
// whole under a mutex, so concurrent senders never interleave. Thread-safe.
#pragma once

#include <functional>
#include <mutex>
#include <span>
#include <string>
#include <string_view>

#include "jsonrpc/json_body.hpp"

namespace lirn::jsonrpc {

// One framed message, in pieces to be written in order: a large result is
// written from where it lies instead of being copied into one string first.
using MessagePieces = std::span<const std::string_view>;

// Writes all of one message's pieces; returns false when the output is gone.
using WriteFn = std::function<bool(MessagePieces pieces)>;

// The pieces as one string, for writers that keep what they are given.
std::string joined(MessagePieces pieces);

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
