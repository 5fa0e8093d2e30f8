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
  if (nesting_depth(body) > kMaxJsonDepth) {
    return tl::make_unexpected("JSON nested deeper than " + std::to_string(kMaxJsonDepth) +
                               " levels");
  }
  Json value = parse_json(body);
  if (value.is_discarded()) return tl::make_unexpected(std::string("malformed JSON"));
  return value;
}

std::string serialise(const Json& value) { return json_text(value); }

}  // namespace lirn::jsonrpc
