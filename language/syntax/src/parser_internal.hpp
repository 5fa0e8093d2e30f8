// Private helpers shared by the two halves of the hand-written parser:
// early-return macros for results and a scoped nesting counter.
#pragma once

#include <cstdint>
#include <utility>

#include <tl/expected.hpp>

#define LIRN_PARSER_CAT_(a, b) a##b
#define LIRN_PARSER_CAT(a, b) LIRN_PARSER_CAT_(a, b)

// `LIRN_TRY(auto x, f());` declares x from f()'s value, or returns f()'s error.
#define LIRN_TRY(decl, expr) LIRN_TRY_IMPL_(LIRN_PARSER_CAT(lirn_try_, __LINE__), decl, expr)
#define LIRN_TRY_IMPL_(tmp, decl, expr)                               \
  auto tmp = (expr);                                                  \
  if (!tmp) return tl::unexpected(std::move(tmp).error());            \
  decl = std::move(*tmp)

// `LIRN_CHECK(expect(...));` returns the error of a value-less result.
#define LIRN_CHECK(expr)                                              \
  do {                                                                \
    if (auto lirn_check_ = (expr); !lirn_check_)                      \
      return tl::unexpected(std::move(lirn_check_).error());          \
  } while (false)

namespace lirn::parser_detail {

// Adds one nesting level for its lifetime.
class DepthGuard {
 public:
  explicit DepthGuard(std::uint32_t& depth) : depth_(depth) { ++depth_; }
  DepthGuard(const DepthGuard&) = delete;
  DepthGuard& operator=(const DepthGuard&) = delete;
  ~DepthGuard() { --depth_; }

 private:
  std::uint32_t& depth_;
};

}  // namespace lirn::parser_detail
