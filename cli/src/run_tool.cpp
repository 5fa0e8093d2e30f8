// Argument parsing shared by all commands: the colour option, --version,
// --help, and the mapping of parse errors to the usage exit status.
#include <unistd.h>

#include <iostream>
#include <vector>

#include "commands.hpp"

namespace lirn::cli {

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
    if (command.parser->parsed()) {
      const int status = command.run(console);
      std::cout.flush();
      return std::cout ? status : kExitTrouble;
    }
  }
  return kExitTrouble;
}

}  // namespace lirn::cli
