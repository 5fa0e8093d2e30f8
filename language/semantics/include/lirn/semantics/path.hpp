// Compiled paths into a JSON request (principal.role, resource.tags[0],
// resource.owners[x]) and their lookup. Paths are immutable values built by
// the compiler; lookups borrow from the request and never copy. Thread-safe.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "lirn/syntax/ast.hpp"

namespace lirn {

// Quantifier variables in scope: name to a value that lives elsewhere (an
// element of a collection in the request). Borrows; owns nothing.
using Bindings = std::map<std::string, const Json*, std::less<>>;

// A `Variable` whose name starts with this carries a dotted path as text,
// resolved from the request root at lookup time.
inline constexpr std::string_view kEmbeddedPathPrefix = "@path:";

struct PathSegment {
  struct Field {
    std::string name;
    bool operator==(const Field&) const = default;
  };
  struct Index {
    std::uint64_t index = 0;
    bool operator==(const Index&) const = default;
  };
  struct Variable {
    std::string name;
    bool operator==(const Variable&) const = default;
  };
  std::variant<Field, Index, Variable> node;
  bool operator==(const PathSegment&) const = default;
};

struct Path {
  std::vector<PathSegment> segments;  // empty: the root itself

  // Dotted text to a path: pieces between dots (empty ones dropped); a piece
  // `name[N]` gives Field + Index, an all-digit piece an Index, anything else
  // one Field holding the whole piece. Never fails.
  static Path parse(std::string_view text);

  // Segment for segment copy of a syntax-tree path.
  static Path from_ast(const PathAst& ast);

  // The value at this path, or nullptr. A `Variable` segment makes the whole
  // lookup go through resolve_with_bindings with no bindings.
  const Json* resolve(const Json& root) const;

  // As resolve, with quantifier variables visible: a bound name as the first
  // Field segment stands for its value, and Variable segments take their key
  // from a binding or from an embedded "@path:" path.
  const Json* resolve_with_bindings(const Json& root, const Bindings& bindings) const;

  // "a.b[2].[x]"-style text for messages and test output.
  std::string debug_text() const;

  bool operator==(const Path&) const = default;
};

// An unsigned decimal as paths and IP prefix lengths accept it: an optional
// single "+", then one or more digits, value below 2^64.
std::optional<std::uint64_t> parse_unsigned_decimal(std::string_view text);

}  // namespace lirn
