/*
 * Writes one framed message. message_text splits the JSON, frame_header gives the length prefix,
 * and the four pieces go to write_ in one call under mutex_, so send does not interleave messages
 * from different threads.
 */
#include "jsonrpc/output.hpp"

#include "jsonrpc/framing.hpp"

namespace lirn::jsonrpc {

std::string joined(MessagePieces pieces) {
  std::size_t size = 0;
  for (const auto piece : pieces) size += piece.size();
  std::string out;
  out.reserve(size);
  for (const auto piece : pieces) out += piece;
  return out;
}

bool Output::send(const Json& message) {
  const MessageText text = message_text(message);
  const std::string header = frame_header(text.size());
  // The header and text are built before the lock, so the lock covers only the write.
  const std::string_view pieces[] = {header, text.head, text.raw, text.tail};
  std::lock_guard lock(mutex_);
  return write_(pieces);
}

}  // namespace lirn::jsonrpc
