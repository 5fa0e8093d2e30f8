// The identity the server reports to editors in the initialize result. The
// version is the project's, from CMake, so the server and the command-line
// tool always report the same one.
#pragma once

namespace lirn::server {

inline constexpr const char* kServerName = "lirn-lsp";
inline constexpr const char* kServerVersion = LIRN_VERSION;

}  // namespace lirn::server
