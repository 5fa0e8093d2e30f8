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

namespace lirn::server {

// Each writes to a std::string or a jsonrpc::RawJsonText.
template <class Out>
void append_number(Out& out, std::uint32_t value) {
  char digits[16];
  const auto written = std::to_chars(digits, digits + sizeof digits, value);
  out.append(digits, written.ptr);
}

// A JSON string; invalid UTF-8 is replaced, as everywhere in our output.
// Printable ASCII without quotes or backslashes, what names and messages
// almost always are, is written as it is.
template <class Out>
void append_string(Out& out, std::string_view text) {
  const bool plain = std::all_of(text.begin(), text.end(), [](char c) { return c >= 0x20 && c < 0x7f && c != '"' && c != '\\'; });
  if (!plain) {
    out += jsonrpc::Json(text).dump(-1, ' ', false, jsonrpc::Json::error_handler_t::replace);
    return;
  }
  out += '"';
  out += text;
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
