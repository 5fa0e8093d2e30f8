/*
 * Splits a byte stream into Content-Length framed bodies. fill() appends chunks from read_ to
 * buffer_, and read_line, read_body and skip_bytes consume from pos_. next() reads header lines up
 * to a blank line, then takes exactly the declared number of body bytes. Overlong lines, lines
 * without a colon and text before a mid-line Content-Length set skipped_garbage rather than
 * failing. Bad, conflicting or missing lengths and oversized bodies give a FrameError.
 * frame_header and frame_message write the same framing for output.
 */
#include "jsonrpc/framing.hpp"

#include <algorithm>
#include <charconv>
#include <optional>

namespace lirn::jsonrpc {
namespace {

constexpr std::size_t kChunk = 64 * 1024;

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// Strings of different lengths never match; bytes are compared without regard to ASCII case.
bool iequals(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
  });
}

// Where a "Content-Length:" header starts inside a line, so a message whose
// header follows garbage on the same line (for instance the rest of a body
// of unknown length) is still found.
std::size_t find_length_header(std::string_view line) {
  constexpr std::string_view kName = "content-length:";
  if (line.size() < kName.size()) return std::string_view::npos;
  // A linear scan. For example, `x}Content-Length: 5` returns 2.
  for (std::size_t i = 0; i + kName.size() <= line.size(); ++i) {
    if (iequals(line.substr(i, kName.size()), kName)) return i;
  }
  return std::string_view::npos;
}

std::optional<std::size_t> parse_length(std::string_view text) {
  std::size_t value = 0;
  const auto* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  // Rejects empty text, a sign, trailing characters and values beyond size_t; for example, "12a"
  // and "-1" both give nullopt.
  if (ec != std::errc{} || ptr != end || text.empty()) return std::nullopt;
  return value;
}

}  // namespace

FrameReader::FrameReader(ReadFn read, std::size_t max_body)
    : read_(std::move(read)), max_body_(max_body) {}

bool FrameReader::fill() {
  if (at_end_) return false;
  // Drops the consumed prefix once it is at least half the buffer. For example, with pos_ at 40000
  // of 70000 bytes, it is erased and pos_ becomes 0.
  if (pos_ > 0 && pos_ * 2 >= buffer_.size()) {
    buffer_.erase(0, pos_);
    pos_ = 0;
  }
  const std::size_t old_size = buffer_.size();
  buffer_.resize(old_size + kChunk);
  const std::size_t got = read_(buffer_.data() + old_size, kChunk);
  // The buffer grew by a full chunk before the read and is shrunk back to the bytes actually
  // received. A read of 0 marks the end for good.
  buffer_.resize(old_size + got);
  if (got == 0) at_end_ = true;
  return got > 0;
}

// One header line without its "\r\n" (a bare "\n" is accepted too). A line
// longer than the limit is consumed up to its end and reported as TooLong,
// so garbage without line breaks never grows the buffer without bound.
FrameReader::LineStatus FrameReader::read_line(std::string& line) {
  line.clear();
  bool too_long = false;
  for (;;) {
    const auto newline = buffer_.find('\n', pos_);
    const std::size_t end = newline == std::string::npos ? buffer_.size() : newline;
    if (!too_long) {
      line.append(buffer_, pos_, end - pos_);
      // A line may hold up to kMaxHeaderLineBytes bytes. Past that it is cleared, and the rest of
      // it is discarded as it passes.
      if (line.size() > kMaxHeaderLineBytes) {
        too_long = true;
        line.clear();
      }
    }
    if (newline != std::string::npos) {
      pos_ = newline + 1;
      // Only one trailing '\r' is stripped, which accepts both "\r\n" and "\n".
      if (!line.empty() && line.back() == '\r') line.pop_back();
      return too_long ? LineStatus::TooLong : LineStatus::Line;
    }
    // The partial line is already in `line`, so everything is consumed before fill(), which can
    // then compact the whole buffer.
    pos_ = buffer_.size();
    if (!fill()) return LineStatus::End;
  }
}

bool FrameReader::read_body(std::size_t length, std::string& body) {
  body.clear();
  // The reservation is capped at 1 MiB (kChunk * 16), so a large declared length is not allocated
  // before its bytes arrive.
  body.reserve(std::min(length, kChunk * 16));
  while (body.size() < length) {
    if (pos_ == buffer_.size() && !fill()) return false;
    const std::size_t take = std::min(length - body.size(), buffer_.size() - pos_);
    body.append(buffer_, pos_, take);
    pos_ += take;
  }
  return true;
}

bool FrameReader::skip_bytes(std::size_t length) {
  while (length > 0) {
    if (pos_ == buffer_.size() && !fill()) return false;
    const std::size_t take = std::min(length, buffer_.size() - pos_);
    pos_ += take;
    length -= take;
  }
  return true;
}

FrameResult FrameReader::next() {
  std::optional<std::size_t> length;
  std::string problem;
  bool saw_header = false;
  bool garbage = false;
  std::string line;
  for (;;) {
    const auto status = read_line(line);
    // The end counts as truncated if a header was seen or a partial line was pending.
    if (status == LineStatus::End) return FrameEnd{saw_header || !line.empty()};
    if (status == LineStatus::TooLong) {
      garbage = true;
      continue;
    }
    if (line.empty()) {
      // Blank lines before any header are skipped. After a header, a blank line ends the block.
      if (!saw_header) continue;  // blank lines between messages
      break;
    }
    std::string_view header = line;
    const auto at = find_length_header(header);
    // Text before a mid-line Content-Length counts as garbage, and the header is read from that
    // name on.
    if (at != std::string_view::npos && at > 0) {
      garbage = true;
      header.remove_prefix(at);
    }
    const auto colon = header.find(':');
    if (colon == std::string_view::npos) {
      garbage = true;
      continue;
    }
    // Any header with a colon counts. So a block holding only `Foo: bar` ends at its blank line
    // and gives "missing Content-Length header".
    saw_header = true;
    const std::string_view name = trim(header.substr(0, colon));
    const std::string_view value = trim(header.substr(colon + 1));
    if (iequals(name, "Content-Length")) {
      const auto parsed = parse_length(value);
      if (!parsed) {
        problem = "invalid Content-Length header";
      } else if (length && *length != *parsed) {
        problem = "conflicting Content-Length headers";
      } else {
        length = parsed;
      }
    }
    // Content-Type and unknown headers are accepted and ignored.
  }
  if (!problem.empty()) return FrameError{problem};
  if (!length) return FrameError{"missing Content-Length header"};
  if (*length > max_body_) {
    // The oversized body is consumed unread so the next frame starts in the right place. If the
    // input ends during the skip, the frame counts as truncated.
    if (!skip_bytes(*length)) return FrameEnd{true};
    return FrameError{"message of " + std::to_string(*length) + " bytes exceeds the limit of " +
                          std::to_string(max_body_) + " bytes",
                      true};
  }
  Frame frame;
  frame.skipped_garbage = garbage;
  if (!read_body(*length, frame.body)) return FrameEnd{true};
  return frame;
}

// For a body of 17 bytes, this gives "Content-Length: 17\r\n\r\n".
std::string frame_header(std::size_t body_size) {
  return "Content-Length: " + std::to_string(body_size) + "\r\n\r\n";
}

std::string frame_message(std::string_view body) {
  std::string out = frame_header(body.size());
  out.append(body);
  return out;
}

}  // namespace lirn::jsonrpc
