// `lirn convert`: a Cedar policy file into a new Lirn file, with the
// conversion errors the editor command shows.
#include <iostream>

#include "commands.hpp"
#include "files.hpp"
#include "invalid_utf8.hpp"
#include "lirn/ide/cedar_conversion.hpp"

namespace lirn::cli {
namespace {
namespace fs = std::filesystem;

// Beside the input, named as the editor command names it. The input is
// known to be a ".cedar" file.
fs::path default_output(const fs::path& input) {
  return input.parent_path() / converted_file_name(input.filename().string()).value();
}

}  // namespace

int run_convert(const ConvertOptions& options, Console& console) {
  const fs::path input(options.input);
  if (file_kind(input) != DocumentKind::CedarPolicy) {
    print_problem(console.err, console.err_style, options.input + ": not a .cedar file");
    return kExitTrouble;
  }
  const auto file = read_file(input);
  if (!file) {
    print_problem(console.err, console.err_style, file.error());
    return kExitTrouble;
  }
  if (const auto invalid = find_invalid_utf8(file->text)) {
    print_problem(console.err, console.err_style,
                  options.input + ": Cannot convert: " + invalid_utf8_message(file->text, *invalid));
    return kExitFindings;
  }
  const auto lirn = convert_cedar_to_lirn(file->text);
  if (!lirn) {
    print_problem(console.err, console.err_style, options.input + ": " + lirn.error());
    return kExitFindings;
  }
  if (options.output == "-") {
    console.out << *lirn;
    return kExitClean;
  }
  const fs::path output = options.output.empty() ? default_output(input) : fs::path(options.output);
  if (is_one_of(output, std::span(&input, 1))) {
    print_problem(console.err, console.err_style,
                  output.string() + ": is the file being converted; name another output");
    return kExitTrouble;
  }
  std::error_code ec;
  const bool replace = options.force && fs::exists(output, ec);
  const auto written =
      write_file_atomically(output, *lirn, replace ? WriteMode::Replace : WriteMode::CreateNew);
  if (!written) {
    std::string message = written.error();
    // Not for a dangling link: --force does not replace one either.
    if (!options.force && fs::exists(output, ec))
      message += " (--force replaces it)";
    print_problem(console.err, console.err_style, message);
    return kExitTrouble;
  }
  console.out << "Converted to " << printable(output.string()) << '\n';
  return kExitClean;
}

}  // namespace lirn::cli
