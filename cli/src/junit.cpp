/*
 * Builds a JUnit XML report as a single string, counting tests and failures per file and in total.
 * Every string that comes from a file, its path, test names and messages, goes through escape
 * before it is placed in the XML.
 */
#include "junit.hpp"

#include "lirn/text/utf8.hpp"

namespace lirn::cli {
namespace {

// These are the ranges of XML 1.0's Char production; anything outside them cannot appear in a
// document even as a character reference.
bool allowed_in_xml(char32_t c) {
  return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
         (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

// Escaped for both element text and double-quoted attributes.
std::string escape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t offset = 0; offset < text.size();) {
    const DecodedChar decoded = decode_utf8(text, offset);
    offset += decoded.width;
    // Characters XML rejects fall to the default case and become U+FFFD; for example 0x01 is
    // replaced there.
    switch (decoded.value) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&apos;"; break;
      case '\n': out += "&#10;"; break;  // attributes would fold a raw line feed
      case '\r': out += "&#13;"; break;
      case '\t': out += "&#9;"; break;
      default: append_utf8(out, allowed_in_xml(decoded.value) ? decoded.value : U'\uFFFD');
    }
  }
  return out;
}

std::size_t failures_of(const FileTestOutcomes& file) {
  std::size_t count = 0;
  for (const auto& test : file.tests) count += test.passed ? 0 : 1;
  return count;
}

}  // namespace

std::string junit_xml(std::span<const FileTestOutcomes> files) {
  // The root element's totals are attributes that come before its children, so they are summed in
  // a first pass.
  std::size_t tests = 0;
  std::size_t failures = 0;
  for (const auto& file : files) {
    tests += file.tests.size();
    failures += failures_of(file);
  }
  std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  xml += "<testsuites name=\"lirn\" tests=\"" + std::to_string(tests) + "\" failures=\"" +
         std::to_string(failures) + "\">\n";
  for (const auto& file : files) {
    // The escaped path is computed once and reused for the suite name, classname and file
    // attributes.
    const std::string path = escape(file.path.string());
    xml += "  <testsuite name=\"" + path + "\" tests=\"" + std::to_string(file.tests.size()) +
           "\" failures=\"" + std::to_string(failures_of(file)) + "\">\n";
    for (const auto& test : file.tests) {
      xml += "    <testcase name=\"" + escape(test.name) + "\" classname=\"" + path +
             "\" file=\"" + path + "\" line=\"" + std::to_string(test.line + 1ULL) + "\"";
      if (test.passed) {
        xml += "/>\n";
        continue;
      }
      const std::string message = escape(test.message);
      // The same escaped message fills both the attribute and the element text.
      xml += ">\n      <failure message=\"" + message + "\">" + message + "</failure>\n";
      xml += "    </testcase>\n";
    }
    xml += "  </testsuite>\n";
  }
  xml += "</testsuites>\n";
  return xml;
}

}  // namespace lirn::cli
