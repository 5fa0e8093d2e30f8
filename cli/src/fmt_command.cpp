// `lirn fmt`: rewrites Lirn files in the canonical layout, or with --check
// lists the files that are not in it.
#include "commands.hpp"
#include "files.hpp"
#include "lirn/format.hpp"

namespace lirn::cli {
namespace {

constexpr FileKind kFormattedKinds[] = {FileKind::Lirn};

struct FmtOptions {
  std::vector<std::string> paths;
  bool check = false;
};

int run_fmt(const FmtOptions& options, Console& console) {
  Verdict verdict;
  const FileSet set = collect_files(options.paths, kFormattedKinds);
  for (const auto& message : set.problems) {
    print_problem(console.err, console.err_style, message);
    verdict.trouble();
  }
  for (const auto& path : set.files) {
    const auto text = read_file(path);
    if (!text) {
      print_problem(console.err, console.err_style, text.error());
      verdict.trouble();
      continue;
    }
    // A file that does not parse is reported and never written.
    const auto formatted = format_source(*text);
    if (!formatted) {
      print_problem(console.err, console.err_style, path.string() + ": " + formatted.error());
      verdict.finding();
      continue;
    }
    if (*formatted == *text) continue;
    if (options.check) {
      console.out << path.string() << '\n';
      verdict.finding();
      continue;
    }
    if (const auto written = write_file_atomically(path, *formatted, WriteMode::Replace); !written) {
      print_problem(console.err, console.err_style, written.error());
      verdict.trouble();
      continue;
    }
    console.out << path.string() << '\n';
  }
  return verdict.exit_code();
}

}  // namespace

Command add_fmt_command(CLI::App& app) {
  auto* parser = app.add_subcommand("fmt", "Format Lirn files in place");
  auto options = std::make_shared<FmtOptions>();
  parser->add_option("PATH", options->paths, "Files, or folders searched recursively")->required();
  parser->add_flag("--check", options->check,
                   "Change nothing; list the files that would change and exit with 1 if any");
  return {parser, [options](Console& console) { return run_fmt(*options, console); }};
}

}  // namespace lirn::cli
