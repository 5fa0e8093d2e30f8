// The subcommands of the `lirn` tool. Each one adds itself to the parser and
// hands back how to run it once the arguments are read.
#pragma once

#include <functional>
#include <iosfwd>

#include <CLI/CLI.hpp>

#include "output.hpp"

namespace lirn::cli {

// Exit statuses shared by every command.
inline constexpr int kExitClean = 0;     // nothing to report
inline constexpr int kExitFindings = 1;  // errors, failing tests, files to format
inline constexpr int kExitTrouble = 2;   // usage or input/output problems

// Where a command prints and how.
struct Console {
  std::ostream& out;
  std::ostream& err;
  Style out_style;
  Style err_style;
};

// Tracks the exit status over a run: trouble outranks findings.
class Verdict {
 public:
  void finding() { findings_ = true; }
  void trouble() { trouble_ = true; }
  int exit_code() const { return trouble_ ? kExitTrouble : findings_ ? kExitFindings : kExitClean; }

 private:
  bool findings_ = false;
  bool trouble_ = false;
};

struct Command {
  CLI::App* parser;
  std::function<int(Console&)> run;
};

Command add_check_command(CLI::App& app);
Command add_convert_command(CLI::App& app);
Command add_test_command(CLI::App& app);
Command add_fmt_command(CLI::App& app);

// Runs the tool; returns the process exit status.
int run_tool(int argc, const char* const* argv);

}  // namespace lirn::cli
