#include "jsonrpc/log.hpp"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <string>

namespace lirn::jsonrpc {
namespace {

constexpr std::string_view kLevelNames[] = {"error", "info", "debug"};

// "2026-01-31T12:34:56.789Z"
std::string timestamp() {
  const auto now = std::chrono::system_clock::now();
  const auto seconds = std::chrono::system_clock::to_time_t(now);
  const auto millis =
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  char buffer[32];
  const auto written = std::strftime(buffer, sizeof buffer, "%Y-%m-%dT%H:%M:%S", &utc);
  char out[48];
  std::snprintf(out, sizeof out, "%.*s.%03dZ", static_cast<int>(written), buffer, static_cast<int>(millis));
  return out;
}

}  // namespace

void Log::write(Level level, std::string_view message) {
  if (!enabled(level)) return;
  // One write per line: standard error is unbuffered, and a line written
  // piece by piece costs the thread that reads the editor's messages a
  // system call per piece.
  std::string line = timestamp();
  line += " [";
  line += kLevelNames[static_cast<int>(level)];
  line += "] ";
  line += message;
  line += '\n';
  std::lock_guard lock(mutex_);
  out_ << line;
  out_.flush();
}

std::optional<Log::Level> parse_log_level(std::string_view name) {
  for (int i = 0; i < 3; ++i) {
    if (kLevelNames[i] == name) return static_cast<Log::Level>(i);
  }
  return std::nullopt;
}

}  // namespace lirn::jsonrpc
