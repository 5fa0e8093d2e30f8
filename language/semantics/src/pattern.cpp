// Out-of-line special members of Pattern (see the header for why).
#include "lirn/semantics/pattern.hpp"

#include <utility>

namespace lirn {

Pattern::Pattern() = default;
Pattern::Pattern(Node n) : node(std::move(n)) {}
Pattern::Pattern(const Pattern&) = default;
Pattern::Pattern(Pattern&&) noexcept = default;
Pattern& Pattern::operator=(const Pattern&) = default;
Pattern& Pattern::operator=(Pattern&&) noexcept = default;
Pattern::~Pattern() = default;

}  // namespace lirn
