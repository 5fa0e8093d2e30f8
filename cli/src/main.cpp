// Entry point of the `lirn` command-line tool.
#include "commands.hpp"

int main(int argc, char** argv) { return lirn::cli::run_tool(argc, argv); }
