// lirn-lsp: a language server for Lirn and Cedar files, speaking the
// Language Server Protocol over standard input and output.
#include <csignal>
#include <cerrno>
#include <iostream>
#include <system_error>
#include <unistd.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "jsonrpc/connection.hpp"
#include "lirn_language_server.hpp"

namespace {

std::size_t read_stdin(char* buffer, std::size_t size) {
  for (;;) {
    const ssize_t got = ::read(STDIN_FILENO, buffer, size);
    if (got >= 0) return static_cast<std::size_t>(got);
    if (errno != EINTR) return 0;
  }
}

bool write_stdout(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t put = ::write(STDOUT_FILENO, bytes.data(), bytes.size());
    if (put < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(put));
  }
  return true;
}

}  // namespace

int main() {
  // A closed output must show up as a failed write, not kill the process.
  std::signal(SIGPIPE, SIG_IGN);
#if defined(__GLIBC__)
  // One allocator arena for all threads: with one arena per worker, each
  // worker keeps the peak of the largest document it ever handled, and the
  // server holds several times the memory one parse needs. The workers
  // spend little of their time in the allocator, so sharing costs little.
  mallopt(M_ARENA_MAX, 1);
#endif
  try {
    lirn::jsonrpc::Connection connection(read_stdin, write_stdout);
    lirn::server::LirnLanguageServer server(connection);
    return connection.run();
  } catch (const std::system_error&) {
    std::cerr << "Failed building the Runtime\n";
    return 1;
  }
}
