// Parsing of message bodies with a bound on nesting depth, and serialising of
// outgoing messages. Pure functions, thread-safe.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>
#include <tl/expected.hpp>

namespace lirn::jsonrpc {

using Json = nlohmann::json;

inline constexpr std::size_t kMaxJsonDepth = 256;

// The parsed body, or why it is not acceptable JSON (malformed, invalid
// UTF-8, or nested deeper than kMaxJsonDepth).
tl::expected<Json, std::string> parse_body(std::string_view body);

// Compact JSON text; invalid UTF-8 in strings is replaced rather than thrown.
// A message whose `result` (or a notification whose `params`) is a raw_json
// value gets that text there.
std::string serialise(const Json& value);

// The same text in pieces, a raw member's text viewed where the value holds
// it rather than copied (a result of megabytes would otherwise be copied
// twice more on its way out). Valid while `value` is.
struct MessageText {
  std::string head;       // everything before the raw text, or the whole text
  std::string_view raw;   // the raw member's text, or empty
  std::string_view tail;  // what follows the raw text
  std::size_t size() const { return head.size() + raw.size() + tail.size(); }
};
MessageText message_text(const Json& value);

// A response result (or notification parameters) already written as JSON
// text, carried in a Json until the message is sent: a result of millions
// of numbers is then written once as text instead of being built from
// millions of small values first. Only a message's `result` or `params`
// member may hold one.
Json raw_json(std::string_view text);

// JSON text written straight into the bytes a raw_json value holds, for the
// large results: they are then not copied out of a string on their way.
class RawJsonText {
 public:
  void reserve(std::size_t size) { bytes_.reserve(size); }
  std::size_t size() const { return bytes_.size(); }
  char back() const { return static_cast<char>(bytes_.back()); }
  void pop_back() { bytes_.pop_back(); }
  RawJsonText& operator+=(char c) {
    bytes_.push_back(static_cast<std::uint8_t>(c));
    return *this;
  }
  RawJsonText& operator+=(std::string_view text) { return append(text.data(), text.data() + text.size()); }
  RawJsonText& append(const char* begin, const char* end) {
    bytes_.insert(bytes_.end(), begin, end);
    return *this;
  }
  // The raw_json value of the text written.
  Json take() &&;

 private:
  std::vector<std::uint8_t> bytes_;
};

}  // namespace lirn::jsonrpc
