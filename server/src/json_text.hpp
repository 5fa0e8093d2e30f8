// Results written straight as JSON text (see jsonrpc::raw_json): a large
// file's outline, colouring, references or rename have thousands of entries,
// each of which would otherwise be a dozen small JSON values built, then
// serialised and freed.
#pragma once

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>

#include "jsonrpc/json_body.hpp"
#include "lirn/text/position.hpp"
#include "lirn/text/utf8.hpp"

namespace lirn::server {

// Each writes to a std::string or a jsonrpc::RawJsonText.
template <class Out>
void append_number(Out& out, std::uint32_t value) {
  char digits[16];
  const auto written = std::to_chars(digits, digits + sizeof digits, value);
  out.append(digits, written.ptr);
}

// The comma before a list's next element: every list is written opening
// with '[', so anything else before an element is one before it.
template <class Out>
void append_separator(Out& out) {
  if (out.back() != '[') out += ',';
}

// A JSON string, escaped as nlohmann's dump escapes it (only quotes,
// backslashes and control characters), written in runs straight from the
// text: a formatting answer holds the whole file in one string. Text with
// invalid UTF-8 goes through nlohmann, which replaces it, as everywhere in
// our output.
template <class Out>
void append_string(Out& out, std::string_view text) {
  if (!is_valid_utf8(text)) {
    out += jsonrpc::Json(text).dump(-1, ' ', false, jsonrpc::Json::error_handler_t::replace);
    return;
  }
  out += '"';
  std::size_t run = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c >= 0x20 && c != '"' && c != '\\') continue;
    out.append(text.data() + run, text.data() + i);
    run = i + 1;
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default: {
        constexpr std::string_view kHex = "0123456789abcdef";
        const char escape[] = {'\\', 'u', '0', '0', kHex[c >> 4], kHex[c & 0xf]};
        out.append(escape, escape + sizeof escape);
      }
    }
  }
  out.append(text.data() + run, text.data() + text.size());
  out += '"';
}

template <class Out>
void append_range(Out& out, const Range& range) {
  out += "{\"start\":{\"line\":";
  append_number(out, range.start.line);
  out += ",\"character\":";
  append_number(out, range.start.character);
  out += "},\"end\":{\"line\":";
  append_number(out, range.end.line);
  out += ",\"character\":";
  append_number(out, range.end.character);
  out += "}}";
}

}  // namespace lirn::server
