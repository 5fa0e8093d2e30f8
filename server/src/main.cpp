// lirn-lsp: a language server for Lirn and Cedar files, speaking the
// Language Server Protocol over standard input and output.
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string_view>
#include <system_error>
#include <sys/uio.h>
#include <unistd.h>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "jsonrpc/connection.hpp"
#include "lirn_language_server.hpp"
#include "server_info.hpp"

namespace {

std::size_t read_stdin(char* buffer, std::size_t size) {
  for (;;) {
    const ssize_t got = ::read(STDIN_FILENO, buffer, size);
    if (got >= 0) return static_cast<std::size_t>(got);
    if (errno != EINTR) return 0;
  }
}

// One system call per message, however many pieces it comes in.
bool write_stdout(lirn::jsonrpc::MessagePieces pieces) {
  std::vector<iovec> left;
  for (const auto piece : pieces) {
    if (!piece.empty()) left.push_back(iovec{const_cast<char*>(piece.data()), piece.size()});
  }
  std::size_t next = 0;
  while (next < left.size()) {
    const ssize_t put = ::writev(STDOUT_FILENO, left.data() + next, static_cast<int>(left.size() - next));
    if (put < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    auto written = static_cast<std::size_t>(put);
    while (next < left.size() && written >= left[next].iov_len) written -= left[next++].iov_len;
    if (next < left.size()) {
      left[next].iov_base = static_cast<char*>(left[next].iov_base) + written;
      left[next].iov_len -= written;
    }
  }
  return true;
}

constexpr std::string_view kUsage =
    "Usage: lirn-lsp [--stdio] [--log=error|info|debug]\n"
    "\n"
    "A language server for Lirn, Cedar policy and Cedar schema files. It speaks\n"
    "the Language Server Protocol on standard input and output and logs to\n"
    "standard error.\n"
    "\n"
    "  --stdio          talk over standard input and output (the only transport)\n"
    "  --log=LEVEL      error (default), info, or debug: each message's method,\n"
    "                   id and the time it took\n"
    "  --version        print the version and exit\n"
    "  --help           print this help and exit\n";

struct Options {
  lirn::jsonrpc::Log::Level log_level = lirn::jsonrpc::Log::Level::Error;
  std::optional<int> exit_now;  // set when the arguments were answered without serving
};

Options parse_arguments(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::cout << kUsage;
      options.exit_now = 0;
    } else if (arg == "--version") {
      std::cout << lirn::server::kServerName << ' ' << lirn::server::kServerVersion << '\n';
      options.exit_now = 0;
    } else if (arg == "--stdio") {
      continue;
    } else if (arg.starts_with("--log=") && lirn::jsonrpc::parse_log_level(arg.substr(6))) {
      options.log_level = *lirn::jsonrpc::parse_log_level(arg.substr(6));
    } else {
      std::cerr << "lirn-lsp: unknown argument '" << arg << "'\n" << kUsage;
      options.exit_now = 2;
    }
    if (options.exit_now) break;
  }
  return options;
}

}  // namespace

int main(int argc, char** argv) {
  const Options options = parse_arguments(argc, argv);
  if (options.exit_now) return std::cout.flush() ? *options.exit_now : 1;
  // A closed output must show up as a failed write, not kill the process.
  std::signal(SIGPIPE, SIG_IGN);
#if defined(__GLIBC__)
  // One allocator arena for all threads: with one arena per worker, each
  // worker keeps the peak of the largest document it ever handled, and the
  // server holds several times the memory one parse needs. The workers
  // spend little of their time in the allocator, so sharing costs little.
  mallopt(M_ARENA_MAX, 1);
  // Large short-lived buffers (a colouring's or a publish's megabytes of
  // JSON text) mapped and unmapped on their own. Left to itself, the
  // allocator raises this threshold after the first such buffer is freed,
  // and later ones are carved from the heap, whose freed middle then stays
  // resident: 10% more peak memory on a large file's editing session.
  mallopt(M_MMAP_THRESHOLD, 256 * 1024);
#endif
  try {
    lirn::jsonrpc::Connection connection(read_stdin, write_stdout);
    connection.log().set_level(options.log_level);
    lirn::server::LirnLanguageServer server(connection);
    connection.log().info(std::string("lirn-lsp ") + lirn::server::kServerVersion + " started");
    const int status = connection.run();
    connection.log().info("exiting with status " + std::to_string(status));
    // An analysis still running would hold the process up for as long as it
    // takes; nothing it produces is wanted any more, so end without it.
    if (!connection.stopped_cleanly()) std::_Exit(status);
    return status;
  } catch (const std::system_error&) {
    std::cerr << "Failed building the Runtime\n";
    return 1;
  }
}
