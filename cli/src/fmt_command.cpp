// `lirn fmt`: rewrites Lirn files in the canonical layout, or with --check
// lists the files that are not in it.
#include "commands.hpp"
#include "each_file.hpp"
#include "lirn/ide/format.hpp"

namespace lirn::cli {
namespace {

constexpr DocumentKind kFormattedKinds[] = {DocumentKind::Lirn};

// Formats one file's text; a file that does not parse is reported and never
// written.
void format_file(const FmtOptions& options, Console& console, Verdict& verdict,
                 const std::filesystem::path& path, const std::string& text) {
  const auto formatted = format_source(text);
  if (!formatted) {
    print_problem(console.err, console.err_style, path.string() + ": " + formatted.error());
    verdict.finding();
    return;
  }
  if (*formatted == text) return;
  if (options.check) {
    console.out << printable(path.string()) << '\n';
    verdict.finding();
    return;
  }
  if (const auto written = write_file_atomically(path, *formatted, WriteMode::Replace); !written) {
    print_problem(console.err, console.err_style, written.error());
    verdict.trouble();
    return;
  }
  console.out << printable(path.string()) << '\n';
}

}  // namespace

int run_fmt(const FmtOptions& options, Console& console) {
  Verdict verdict;
  for_each_file(options.paths, kFormattedKinds, console, verdict,
                [&](const std::filesystem::path& path, const std::string& text) {
                  format_file(options, console, verdict, path, text);
                });
  return verdict.exit_code();
}

}  // namespace lirn::cli
