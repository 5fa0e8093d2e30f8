// Compiled patterns: the right-hand side of a condition, matched against a
// value found in the request. Plain owning values built by the compiler and
// only read afterwards; safe to share between threads.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "lirn/syntax/ast.hpp"
#include "lirn/semantics/path.hpp"

namespace lirn {

struct Pattern {
  // A JSON value compared by JSON equality (integers never equal floats).
  struct Literal {
    Json value;
  };
  // An object holding at least these keys, each member matching its pattern.
  struct Object {
    std::vector<std::pair<std::string, Pattern>> entries;  // ascending by key, keys unique
  };
  // An array of exactly these elements, position by position.
  struct Array {
    std::vector<Pattern> items;
  };
  // Matches anything; `name` is kept for captures but plays no part in matching.
  struct Wildcard {
    std::optional<std::string> name;
  };
  // The value found at this path in the same request, looked up when the
  // condition is evaluated.
  struct PathRef {
    Path path;
  };
  using Node = std::variant<Literal, Object, Array, Wildcard, PathRef>;
  Node node;

  // The special members are defined out of line, where Pattern is complete:
  // inline ones let some compilers (clang with libstdc++) run into the
  // incomplete `std::pair<std::string, Pattern>` of Object while checking
  // whether Pattern is default-constructible.
  Pattern();
  Pattern(Node n);  // NOLINT: implicit, so `Pattern{Pattern::Literal{v}}` reads naturally
  Pattern(const Pattern&);
  Pattern(Pattern&&) noexcept;
  Pattern& operator=(const Pattern&);
  Pattern& operator=(Pattern&&) noexcept;
  ~Pattern();
};

}  // namespace lirn
