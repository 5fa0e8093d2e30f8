// `lirn fmt`: rewrites Lirn files in the canonical layout, or with --check
// lists the files that are not in it.
#include "commands.hpp"
#include "each_file.hpp"
#include "invalid_utf8.hpp"
#include "piecewise_format.hpp"

namespace lirn::cli {
namespace {

constexpr DocumentKind kFormattedKinds[] = {DocumentKind::Lirn};

// Formats one file's text; a file that does not parse or is not UTF-8 is
// reported and never written, and neither is one saved while it was
// formatted.
void format_file(const FmtOptions& options, Console& console, Verdict& verdict,
                 const std::filesystem::path& path, const FileSnapshot& file) {
  const std::string& text = file.text;
  if (const auto invalid = find_invalid_utf8(text)) {
    print_problem(console.err, console.err_style,
                  path.string() + ": Cannot format: " + invalid_utf8_message(text, *invalid));
    verdict.finding();
    return;
  }
  const auto formatted = format_in_pieces(text);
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
  if (const auto written = write_file_atomically(path, *formatted, WriteMode::Replace, &file);
      !written) {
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
                [&](const std::filesystem::path& path, const FileSnapshot& file) {
                  format_file(options, console, verdict, path, file);
                });
  return verdict.exit_code();
}

}  // namespace lirn::cli
