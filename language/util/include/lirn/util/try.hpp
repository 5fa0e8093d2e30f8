// Early return for tl::expected results, the one helper every layer uses
// where a chain of fallible steps would otherwise test each result by hand.
#pragma once

#include <utility>

#include <tl/expected.hpp>

#define LIRN_TRY_CAT_(a, b) a##b
#define LIRN_TRY_CAT(a, b) LIRN_TRY_CAT_(a, b)

// `LIRN_TRY(auto x, f());` declares x from f()'s value, or returns f()'s
// error from the enclosing function.
#define LIRN_TRY(decl, expr) LIRN_TRY_IMPL_(LIRN_TRY_CAT(lirn_try_, __LINE__), decl, expr)
#define LIRN_TRY_IMPL_(tmp, decl, expr)                    \
  auto tmp = (expr);                                       \
  if (!tmp) return tl::unexpected(std::move(tmp).error()); \
  decl = std::move(*tmp)

// `LIRN_CHECK(expect(...));` returns the error of a result without a value.
#define LIRN_CHECK(expr)                                     \
  do {                                                       \
    if (auto lirn_check_ = (expr); !lirn_check_)             \
      return tl::unexpected(std::move(lirn_check_).error()); \
  } while (false)
