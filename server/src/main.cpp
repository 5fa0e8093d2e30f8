// lirn-lsp: a language server for Lirn and Cedar files, speaking the
// Language Server Protocol over standard input and output.
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string_view>
#include <system_error>
#include <unistd.h>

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
