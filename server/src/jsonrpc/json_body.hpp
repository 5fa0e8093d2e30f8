// Parsing of message bodies with a bound on nesting depth, and serialising of
// outgoing messages. Pure functions, thread-safe.
#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>
#include <tl/expected.hpp>

namespace lirn::jsonrpc {

using Json = nlohmann::json;

inline constexpr std::size_t kMaxJsonDepth = 256;

// The parsed body, or why it is not acceptable JSON (malformed, invalid
// UTF-8, or nested deeper than kMaxJsonDepth).
tl::expected<Json, std::string> parse_body(std::string_view body);

// Compact JSON text; invalid UTF-8 in strings is replaced rather than thrown.
std::string serialise(const Json& value);

}  // namespace lirn::jsonrpc
