// The server's own log on standard error (standard output carries the
// protocol). Each line starts with a UTC timestamp and the level. Owned by
// the connection; thread-safe.
#pragma once

#include <atomic>
#include <mutex>
#include <optional>
#include <ostream>
#include <string_view>

namespace lirn::jsonrpc {

class Log {
 public:
  // Error: failures only; Info: also the life cycle; Debug: also every
  // message's method, id and the time it took.
  enum class Level { Error = 0, Info = 1, Debug = 2 };

  explicit Log(std::ostream& out, Level level = Level::Error) : out_(out), level_(level) {}

  void set_level(Level level) { level_ = level; }
  bool enabled(Level level) const { return level <= level_.load(); }

  void error(std::string_view message) { write(Level::Error, message); }
  void info(std::string_view message) { write(Level::Info, message); }
  void debug(std::string_view message) { write(Level::Debug, message); }
  void write(Level level, std::string_view message);

 private:
  std::mutex mutex_;
  std::ostream& out_;
  std::atomic<Level> level_;
};

// "error", "info" or "debug".
std::optional<Log::Level> parse_log_level(std::string_view name);

}  // namespace lirn::jsonrpc
