// The identity the server reports to editors in the initialize result.
#pragma once

namespace lirn::server {

inline constexpr const char* kServerName = "lirn-lsp";
inline constexpr const char* kServerVersion = "0.1.0";

}  // namespace lirn::server
