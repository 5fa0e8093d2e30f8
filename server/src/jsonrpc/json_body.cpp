/*
 * Parses incoming bodies after a cheap scan for depth, and serialises outgoing messages. In those
 * messages, `result` or `params` may hold a raw_json value: a binary Json tagged with
 * kRawJsonSubtype that carries JSON text ready to send. message_text splits such a message into
 * head, raw view and tail, and serialise joins them.
 */
#include "jsonrpc/json_body.hpp"

#include "lirn/syntax/json/text.hpp"

namespace lirn::jsonrpc {
namespace {

// Deepest bracket nesting outside strings. Checked before parsing so that a
// hostile body cannot make the parser or the value's destructor recurse
// without bound.
std::size_t nesting_depth(std::string_view text) {
  std::size_t depth = 0;
  std::size_t deepest = 0;
  bool in_string = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (in_string) {
      if (c == '\\') {
        // Skips the escaped character, so `\"` does not end the string.
        ++i;
      } else if (c == '"') {
        in_string = false;
      }
    } else if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      deepest = std::max(deepest, ++depth);
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    }
  }
  return deepest;
}

}  // namespace

tl::expected<Json, std::string> parse_body(std::string_view body) {
  // A depth of exactly kMaxJsonDepth is still accepted.
  if (nesting_depth(body) > kMaxJsonDepth) {
    return tl::make_unexpected("JSON nested deeper than " + std::to_string(kMaxJsonDepth) +
                               " levels");
  }
  Json value = parse_json(body);
  // A discarded value marks a failed parse.
  if (value.is_discarded()) return tl::make_unexpected(std::string("malformed JSON"));
  return value;
}

namespace {

// Marks a binary value as JSON text written by raw_json.
constexpr std::uint64_t kRawJsonSubtype = 0x4a;

bool is_raw(const Json& value) {
  return value.is_binary() && value.get_binary().has_subtype() && value.get_binary().subtype() == kRawJsonSubtype;
}

}  // namespace

Json raw_json(std::string_view text) {
  return Json::binary(Json::binary_t::container_type(text.begin(), text.end()), kRawJsonSubtype);
}

Json RawJsonText::take() && { return Json::binary(std::move(bytes_), kRawJsonSubtype); }

MessageText message_text(const Json& value) {
  auto raw = value.end();
  if (value.is_object()) {
    // If both members are raw, `params` is used, because it is checked last.
    for (const char* member : {"result", "params"}) {
      const auto found = value.find(member);
      if (found != value.end() && is_raw(*found)) raw = found;
    }
  }
  if (raw == value.end()) return MessageText{json_text(value), {}, {}};
  Json rest = Json::object();
  for (const auto& [key, member] : value.items()) {
    // Every other member is copied, so the raw bytes are never copied.
    if (key != raw.key()) rest[key] = member;
  }
  // The tail is the closing brace. For example, with a raw `result`, the rest serialises as
  // {"id":1,"jsonrpc":"2.0"}. Its '}' is removed and `,"result":` is appended, followed by the raw
  // text and then "}".
  MessageText text{json_text(rest), {}, "}"};
  text.head.pop_back();  // the closing brace
  // The comma is added only when other members exist, so the text never becomes `{,`.
  if (!rest.empty()) text.head += ',';
  text.head += '"';
  text.head += raw.key();
  text.head += "\":";
  const auto& bytes = raw->get_binary();
  text.raw = std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  return text;
}

std::string serialise(const Json& value) {
  MessageText text = message_text(value);
  // Without a raw member, the head is already the whole text and is returned without a copy.
  if (text.raw.empty() && text.tail.empty()) return std::move(text.head);
  std::string out;
  out.reserve(text.size());
  out += text.head;
  out += text.raw;
  out += text.tail;
  return out;
}

}  // namespace lirn::jsonrpc
