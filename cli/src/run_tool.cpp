// Argument parsing for the whole tool: the subcommands and their options, the
// colour option, --version, --help, and the mapping of parse errors to the
// usage exit status. The only file that includes the argument parser.
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <iostream>
#include <memory>
#include <vector>

#include <CLI/CLI.hpp>

#include "commands.hpp"
#include "files.hpp"

namespace lirn::cli {
namespace {

// A subcommand's parser and how to run it once the arguments are read.
struct Command {
  CLI::App* parser;
  std::function<int(Console&)> run;
};

// The required PATH arguments of a command that works on many files.
void add_paths_argument(CLI::App& parser, std::vector<std::string>& paths) {
  parser.add_option("PATH", paths, "Files, or folders searched recursively")->required();
}

Command add_check_command(CLI::App& app) {
  auto* parser = app.add_subcommand("check", "Print the diagnostics of Lirn and Cedar files");
  auto options = std::make_shared<CheckOptions>();
  add_paths_argument(*parser, options->paths);
  return {parser, [options](Console& console) { return run_check(*options, console); }};
}

Command add_test_command(CLI::App& app) {
  auto* parser = app.add_subcommand("test", "Run the inline tests of Lirn files");
  auto options = std::make_shared<TestOptions>();
  add_paths_argument(*parser, options->paths);
  parser->add_option("--format", options->format, "text, or json (the test results of each file)")
      ->check(CLI::IsMember({"text", "json"}));
  parser->add_option("--junit", options->junit, "Also write the results as JUnit XML to FILE")
      ->option_text("FILE");
  return {parser, [options](Console& console) { return run_test(*options, console); }};
}

Command add_fmt_command(CLI::App& app) {
  auto* parser = app.add_subcommand("fmt", "Format Lirn files in place");
  auto options = std::make_shared<FmtOptions>();
  add_paths_argument(*parser, options->paths);
  parser->add_flag("--check", options->check,
                   "Change nothing; list the files that would change and exit with 1 if any");
  return {parser, [options](Console& console) { return run_fmt(*options, console); }};
}

Command add_convert_command(CLI::App& app) {
  auto* parser = app.add_subcommand("convert", "Convert a Cedar policy file into a new Lirn file");
  auto options = std::make_shared<ConvertOptions>();
  parser->add_option("FILE", options->input, "The .cedar file")->required();
  parser->add_option("-o,--output", options->output,
                     "Where to write (default: NAME-converted.lirn beside the input; - for "
                     "standard output)");
  parser->add_flag("--force", options->force, "Replace the output file if it exists");
  return {parser, [options](Console& console) { return run_convert(*options, console); }};
}

// A report that did not reach standard output (a full disk, a closed pipe)
// is a failure of the run, and must say so where it still can be seen.
int finish_output(int status, Console& console) {
  errno = 0;
  std::cout.flush();
  if (std::cout) return status;
  const int error = errno;
  print_problem(console.err, console.err_style,
                "cannot write to standard output" + (error != 0 ? ": " + error_text(error) : std::string()));
  return kExitTrouble;
}

}  // namespace

int run_tool(int argc, const char* const* argv) {
  CLI::App app{"Checks, tests, formats and converts Lirn policy files.", "lirn"};
  app.set_version_flag("--version", std::string("lirn ") + LIRN_VERSION);
  app.require_subcommand(1);
  app.fallthrough();  // --color is accepted after the command name too

  std::string colour_name = "auto";
  app.add_option("--color", colour_name, "Colour the output: auto (on a terminal), always or never")
      ->check(CLI::IsMember({"auto", "always", "never"}))
      ->option_text("auto|always|never");

  std::vector<Command> commands;
  commands.push_back(add_check_command(app));
  commands.push_back(add_test_command(app));
  commands.push_back(add_fmt_command(app));
  commands.push_back(add_convert_command(app));

  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForAllHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForVersion& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    app.exit(e);
    return kExitTrouble;
  }

  const ColourMode colour = colour_name == "always"  ? ColourMode::Always
                            : colour_name == "never" ? ColourMode::Never
                                                     : ColourMode::Auto;
  Console console{std::cout, std::cerr, Style::for_stream(colour, STDOUT_FILENO),
                  Style::for_stream(colour, STDERR_FILENO)};
  for (const auto& command : commands) {
    if (command.parser->parsed()) return finish_output(command.run(console), console);
  }
  return kExitTrouble;
}

}  // namespace lirn::cli
