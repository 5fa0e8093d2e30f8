// How the command-line tool prints: compiler-style diagnostic lines, problem
// reports, and colour only where it was asked for or a terminal shows it.
#pragma once

#include <filesystem>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "lirn/ide/types.hpp"

namespace lirn::cli {

enum class ColourMode { Auto, Always, Never };

// Colouring decided once per run for one output stream.
class Style {
 public:
  explicit Style(bool enabled) : enabled_(enabled) {}
  // Auto means: the stream is a terminal and NO_COLOR is not set.
  static Style for_stream(ColourMode mode, int fd);

  std::string bold(std::string_view text) const;
  std::string red(std::string_view text) const;
  std::string green(std::string_view text) const;
  std::string yellow(std::string_view text) const;
  std::string cyan(std::string_view text) const;

 private:
  std::string paint(std::string_view text, std::string_view code) const;
  bool enabled_;
};

// `text` safe to print on a terminal: control characters (C0, DEL and C1,
// line breaks included) become `\u{..}` escapes and bytes that are not
// UTF-8 become `\x..`, so a file's name or content can neither drive the
// terminal nor split a report line. Tabs and everything else stay as they are.
std::string printable(std::string_view text);

// "error", "warning", "info" or "hint".
std::string_view severity_word(DiagnosticSeverity severity);

// Sorts by start position (line, then character), keeping the analyses'
// order among equal positions.
void sort_by_position(std::vector<Diagnostic>& diagnostics);

// `path:line:col: severity: message [code]` with 1-based line and column, each
// part printable.
void print_diagnostic(std::ostream& out, const Style& style, const std::filesystem::path& path,
                      const Diagnostic& diagnostic);

// `lirn: message` on the error stream, the message printable.
void print_problem(std::ostream& err, const Style& style, std::string_view message);

}  // namespace lirn::cli
