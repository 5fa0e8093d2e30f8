#include "jsonrpc/output.hpp"

#include "jsonrpc/framing.hpp"

namespace lirn::jsonrpc {

bool Output::send(const Json& message) {
  const std::string framed = frame_message(serialise(message));
  std::lock_guard lock(mutex_);
  return write_(framed);
}

}  // namespace lirn::jsonrpc
