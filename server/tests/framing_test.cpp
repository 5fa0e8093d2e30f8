/*
 * Checks FrameReader, which cuts a byte stream into messages framed by Content-Length headers.
 * chunked plays the input through a ReadFn in chosen piece sizes, so reads split headers and
 * bodies anywhere, and read_all calls next() until FrameEnd, writing each outcome as a short
 * string. The cases cover read boundaries, header spellings, recovery after garbage or bad
 * headers, truncated input and bodies above the size limit.
 */
#include "jsonrpc/framing.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace lirn::jsonrpc {
namespace {

// Hands out the input in the given chunk sizes (the last size repeats), so
// headers and bodies can be split across reads.
ReadFn chunked(std::string input, std::vector<std::size_t> sizes) {
  // pos and turn live in the mutable lambda, so each call resumes where the last stopped; once the
  // input is used up, each read returns 0.
  return [input = std::move(input), sizes = std::move(sizes), pos = std::size_t{0},
          turn = std::size_t{0}](char* buffer, std::size_t size) mutable {
    // Takes the least of buffer space, this turn's size and what remains. With sizes {3} and 8
    // bytes, the reads return 3, 3, 2, then 0.
    const std::size_t want = std::min({size, sizes[std::min(turn++, sizes.size() - 1)], input.size() - pos});
    std::copy_n(input.data() + pos, want, buffer);
    pos += want;
    return want;
  };
}

// What the reader yields, written compactly: a body as itself, an error as
// "!error", the end as "<end>" or "<truncated>".
std::vector<std::string> read_all(ReadFn read, std::size_t max_body = kMaxMessageBytes) {
  FrameReader reader(std::move(read), max_body);
  std::vector<std::string> out;
  // The guard caps the loop at 100 outcomes, so a reader that never ends fails the test instead of
  // hanging it.
  for (int guard = 0; guard < 100; ++guard) {
    auto result = reader.next();
    if (auto* frame = std::get_if<Frame>(&result)) {
      out.push_back(frame->body);
    } else if (auto* error = std::get_if<FrameError>(&result)) {
      // Oversized-body errors are recorded by their flag, every other error by its message.
      out.push_back("!" + std::string(error->too_large ? "too large" : error->message));
    } else {
      // An end stops the loop; truncated marks input cut off inside a message.
      out.push_back(std::get<FrameEnd>(result).truncated ? "<truncated>" : "<end>");
      break;
    }
  }
  return out;
}

TEST(FrameReader, ReadsMessagesWhateverTheReadBoundaries) {
  // An empty body still yields a frame, shown as "".
  const std::string input = frame_message("{\"a\":1}") + frame_message("[]") + frame_message("");
  const std::vector<std::string> expected{"{\"a\":1}", "[]", "", "<end>"};
  // Chunk size 1 splits every header byte; 1000 hands over everything in one read.
  for (std::size_t chunk : {1, 2, 3, 7, 1000}) {
    SCOPED_TRACE(chunk);
    EXPECT_EQ(read_all(chunked(input, {chunk})), expected);
  }
}

TEST(FrameReader, HeaderVariants) {
  struct Case {
    std::string input;
    std::vector<std::string> expected;
  };
  // Header names match whatever their case, the space after the colon is optional, bare line feeds
  // and unknown headers are accepted and leading blank lines skipped; a bad or missing length
  // yields one error, after which the next header block is still read.
  const Case cases[] = {
      {"content-length: 2\r\n\r\n{}", {"{}", "<end>"}},
      {"CONTENT-LENGTH:2\r\nContent-Type: application/vscode-jsonrpc; charset=utf-8\r\n\r\n{}",
       {"{}", "<end>"}},
      {"Content-Length: 2\n\n{}", {"{}", "<end>"}},  // bare line feeds
      {"X-Other: 1\r\nContent-Length: 2\r\n\r\n{}", {"{}", "<end>"}},
      {"\r\n\r\nContent-Length: 2\r\n\r\n{}", {"{}", "<end>"}},
      {"Content-Length: abc\r\n\r\nContent-Length: 2\r\n\r\n{}",
       {"!invalid Content-Length header", "{}", "<end>"}},
      {"Content-Length: -5\r\n\r\nContent-Length: 2\r\n\r\n{}",
       {"!invalid Content-Length header", "{}", "<end>"}},
      {"Content-Length: 2\r\nContent-Length: 3\r\n\r\n",
       {"!conflicting Content-Length headers", "<end>"}},
      {"Content-Type: x\r\n\r\nContent-Length: 2\r\n\r\n{}",
       {"!missing Content-Length header", "{}", "<end>"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    EXPECT_EQ(read_all(chunked(c.input, {3})), c.expected);
  }
}

TEST(FrameReader, SurvivesGarbageAndFindsTheNextMessage) {
  struct Case {
    std::string input;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"garbage\r\n" + frame_message("{}"), {"{}", "<end>"}},
      // A body of unknown length runs into the next header line.
      {"{\"x\":1}Content-Length: 2\r\n\r\n{}", {"{}", "<end>"}},
      {std::string(100000, 'z') + "\r\n" + frame_message("{}"), {"{}", "<end>"}},
      {std::string("\0\xff\xfe\r\n", 5) + frame_message("{}"), {"{}", "<end>"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input.substr(0, 40));
    EXPECT_EQ(read_all(chunked(c.input, {4096})), c.expected);
  }
}

TEST(FrameReader, EndsCleanlyOnTruncatedInput) {
  struct Case {
    std::string input;
    std::string last;
  };
  // Only the first outcome is checked. The twenty-digit length is too large for the count, so it
  // gives an error, not truncation.
  const Case cases[] = {
      {"", "<end>"},
      {"Content-Len", "<truncated>"},
      {"Content-Length: 10\r\n", "<truncated>"},
      {"Content-Length: 10\r\n\r\n{}", "<truncated>"},  // fewer bytes than announced
      {"Content-Length: 99999999999999999999\r\n\r\n{}", "!invalid Content-Length header"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    const auto got = read_all(chunked(c.input, {5}));
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got.front(), c.last);
  }
}

TEST(FrameReader, SkipsOversizedBodiesWithoutKeepingThem) {
  // 5000 bytes against a limit of 1024: the reader reports the body as too large, passes over it
  // in 512-byte reads and still returns the message after it.
  const std::string big(5000, 'x');
  const std::string input = frame_message(big) + frame_message("{}");
  EXPECT_EQ(read_all(chunked(input, {512}), 1024),
            (std::vector<std::string>{"!too large", "{}", "<end>"}));
}

}  // namespace
}  // namespace lirn::jsonrpc
