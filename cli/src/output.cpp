/*
 * Prints everything the tool shows: ANSI colouring decided per stream, terminal-safe escaping of
 * any text, and compiler-style diagnostic and problem lines built on both. printable is applied to
 * paths, messages and codes before they reach a stream, and Style only wraps text that is already
 * escaped.
 */
#include "output.hpp"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <ostream>

#include "lirn/text/utf8.hpp"

namespace lirn::cli {

Style Style::for_stream(ColourMode mode, int fd) {
  switch (mode) {
    case ColourMode::Always: return Style(true);
    case ColourMode::Never: return Style(false);
    case ColourMode::Auto: break;
  }
  // NO_COLOR set to an empty string counts as unset.
  const char* no_colour = std::getenv("NO_COLOR");
  return Style(::isatty(fd) == 1 && (no_colour == nullptr || *no_colour == '\0'));
}

std::string Style::paint(std::string_view text, std::string_view code) const {
  if (!enabled_) return std::string(text);
  // An ANSI SGR sequence followed by a reset, so red("x") gives "\x1b[1;31mx\x1b[0m" and the
  // colour does not leak into later text.
  std::string out = "\x1b[";
  out += code;
  out += 'm';
  out += text;
  out += "\x1b[0m";
  return out;
}

std::string Style::bold(std::string_view text) const { return paint(text, "1"); }
std::string Style::red(std::string_view text) const { return paint(text, "1;31"); }
std::string Style::green(std::string_view text) const { return paint(text, "1;32"); }
std::string Style::yellow(std::string_view text) const { return paint(text, "1;33"); }
std::string Style::cyan(std::string_view text) const { return paint(text, "1;36"); }

std::string printable(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(text.size());
  for (std::size_t offset = 0; offset < text.size();) {
    const DecodedChar decoded = decode_utf8(text, offset);
    const char32_t c = decoded.value;
    // U+FFFD one byte wide is a byte that starts no valid sequence.
    if (c == U'\uFFFD' && decoded.width == 1) {
      // The raw byte is shown in lowercase hex, so 0xFF prints as "\xff".
      const auto byte = static_cast<unsigned char>(text[offset]);
      out += "\\x";
      out += kHex[byte >> 4];
      out += kHex[byte & 0xF];
    } else if ((c < 0x20 && c != '\t') || (c >= 0x7F && c <= 0x9F)) {
      out += "\\u{";
      if (c >= 0x10) out += kHex[c >> 4];
      out += kHex[c & 0xF];
      out += '}';
    } else {
      // The original bytes are copied rather than re-encoded.
      out.append(text.substr(offset, decoded.width));
    }
    offset += decoded.width;
  }
  return out;
}

std::string_view severity_word(DiagnosticSeverity severity) {
  switch (severity) {
    case DiagnosticSeverity::Error: return "error";
    case DiagnosticSeverity::Warning: return "warning";
    case DiagnosticSeverity::Information: return "info";
    case DiagnosticSeverity::Hint: return "hint";
  }
  // This covers a severity value outside the listed enumerators.
  return "error";
}

void sort_by_position(std::vector<Diagnostic>& diagnostics) {
  std::stable_sort(diagnostics.begin(), diagnostics.end(),
                   [](const Diagnostic& a, const Diagnostic& b) {
                     return a.range.start < b.range.start;
                   });
}

void print_diagnostic(std::ostream& out, const Style& style, const std::filesystem::path& path,
                      const Diagnostic& diagnostic) {
  const auto& start = diagnostic.range.start;
  const std::string location = printable(path.string()) + ":" + std::to_string(start.line + 1ULL) + ":" +
                               std::to_string(start.character + 1ULL) + ":";
  const std::string_view word = severity_word(diagnostic.severity);
  std::string severity;
  switch (diagnostic.severity) {
    case DiagnosticSeverity::Error: severity = style.red(word); break;
    case DiagnosticSeverity::Warning: severity = style.yellow(word); break;
    // Information and Hint share cyan.
    default: severity = style.cyan(word); break;
  }
  out << style.bold(location) << ' ' << severity << ": " << printable(diagnostic.message);
  // The bracketed code is printed only when the diagnostic has one.
  if (diagnostic.code) out << " [" << printable(*diagnostic.code) << ']';
  out << '\n';
}

void print_problem(std::ostream& err, const Style& style, std::string_view message) {
  err << style.bold("lirn:") << ' ' << printable(message) << '\n';
}

}  // namespace lirn::cli
