// The subcommands of the `lirn` tool: what each one is asked to do and how it
// runs. Only run_tool.cpp reads arguments; the argument parser's header is
// slow to compile, so the commands do not include it.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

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

struct CheckOptions {
  std::vector<std::string> paths;
};

struct TestOptions {
  std::vector<std::string> paths;
  std::string format = "text";  // or "json"
  std::string junit;            // JUnit XML file to write as well; empty: none
};

struct FmtOptions {
  std::vector<std::string> paths;
  bool check = false;  // change nothing, only list the files that would change
};

struct ConvertOptions {
  std::string input;
  std::string output;  // empty: beside the input; "-": standard output
  bool force = false;
};

// Each command once its arguments are read; returns the exit status.
int run_check(const CheckOptions& options, Console& console);
int run_test(const TestOptions& options, Console& console);
int run_fmt(const FmtOptions& options, Console& console);
int run_convert(const ConvertOptions& options, Console& console);

// Runs the tool; returns the process exit status.
int run_tool(int argc, const char* const* argv);

}  // namespace lirn::cli
