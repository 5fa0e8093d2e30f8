// Private helpers shared by the two halves of the hand-written parser: the
// early-return helpers for results and a scoped nesting counter.
#pragma once

#include <cstdint>

#include "lirn/util/try.hpp"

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
