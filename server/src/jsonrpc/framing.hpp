// Content-Length framing of JSON-RPC messages over a byte stream (the LSP
// base protocol). The reader survives garbage, malformed headers and
// oversized messages; it is used from one thread only.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <variant>

namespace lirn::jsonrpc {

// Reads up to `size` bytes into `buffer`; returns the number read, 0 at the
// end of the input (errors count as the end).
using ReadFn = std::function<std::size_t(char* buffer, std::size_t size)>;

inline constexpr std::size_t kMaxMessageBytes = std::size_t{64} << 20;
inline constexpr std::size_t kMaxHeaderLineBytes = 8192;

struct Frame {
  std::string body;
  // Set when garbage before this message's headers was skipped.
  bool skipped_garbage = false;
};

// A problem the reader stepped over; reading can go on. `too_large` marks a
// message whose body was skipped because it exceeds the size limit.
struct FrameError {
  std::string message;
  bool too_large = false;
};

// The input ended (possibly in the middle of a message).
struct FrameEnd {
  bool truncated = false;
};

using FrameResult = std::variant<Frame, FrameError, FrameEnd>;

class FrameReader {
 public:
  explicit FrameReader(ReadFn read, std::size_t max_body = kMaxMessageBytes);

  FrameResult next();

 private:
  enum class LineStatus { Line, TooLong, End };
  LineStatus read_line(std::string& line);
  bool fill();
  bool read_body(std::size_t length, std::string& body);
  bool skip_bytes(std::size_t length);

  ReadFn read_;
  std::size_t max_body_;
  std::string buffer_;
  std::size_t pos_ = 0;
  bool at_end_ = false;
};

// Frames one message body for writing.
std::string frame_message(std::string_view body);

// The header that goes before a body of that many bytes.
std::string frame_header(std::size_t body_size);

}  // namespace lirn::jsonrpc
