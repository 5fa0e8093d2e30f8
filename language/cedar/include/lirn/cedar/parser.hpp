// Recursive-descent parser of Cedar policy files (the subset the conversion
// to Lirn understands). Stops at the first error; stateless between calls.
#pragma once

#include <cstddef>
#include <functional>
#include <string_view>

#include <tl/expected.hpp>

#include "lirn/cedar/ast.hpp"
#include "lirn/cedar/token.hpp"

namespace lirn::cedar {

// Deepest expression tree the parser builds. Deeper input is refused with a
// CedarParseError instead of exhausting the stack in this or any later walk.
inline constexpr std::size_t kMaxExprDepth = 256;

tl::expected<CedarPolicySet, CedarParseError> parse(std::string_view text);

// The same parse, handing each policy to `each` as soon as it is read and
// keeping none, so a caller that looks at one policy at a time needs the
// memory of one policy, not of the file. Stops at the first error, which is
// the one `parse` reports.
tl::expected<void, CedarParseError> parse_each(std::string_view text,
                                               const std::function<void(CedarPolicy&&)>& each);

}  // namespace lirn::cedar
