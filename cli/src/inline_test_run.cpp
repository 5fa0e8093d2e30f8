/*
 * Runs a Lirn file's inline tests through the library analysis and turns the outcome into
 * editor-style diagnostics with source "lirn". The import-aware analysis is used only when the
 * file imports modules. When the analysis yields no run, the text is parsed and compiled again
 * here to find the error that blocked the tests. failure_diagnostics reports each failed test, and
 * file_uri turns a path into a percent-encoded file URI.
 */
#include "inline_test_run.hpp"

#include "lirn/ide/imports.hpp"
#include "lirn/ide/test_stage_cache.hpp"
#include "lirn/semantics/compiler.hpp"
#include "lirn/syntax/parser.hpp"

namespace lirn::cli {

// Front-end positions are 1-based with 0, 0 for "no position".
Diagnostic parse_error_diagnostic(const ParseError& error, std::string message) {
  const std::uint32_t line = error.line > 0 ? error.line - 1 : 0;
  const std::uint32_t column = error.column > 0 ? error.column - 1 : 0;
  Diagnostic diagnostic;
  diagnostic.range = {{line, column}, {line, column}};
  diagnostic.severity = DiagnosticSeverity::Error;
  diagnostic.source = "lirn";
  diagnostic.message = std::move(message);
  return diagnostic;
}

namespace {

// Only explains a missing run, so it returns nullopt when the file parses and compiles, or when it
// has no tests to block.
std::optional<Diagnostic> why_tests_did_not_run(std::string_view text, const std::vector<ModuleDef>& imported_modules) {
  auto program = Parser::parse_with_tests(text);
  if (!program)
    return parse_error_diagnostic(program.error(), "tests not run: " + program.error().message);
  if (program->tests.empty()) return std::nullopt;
  // Imported modules go ahead of the file's own, so compile_program sees the schema declarations
  // the import-aware analysis saw.
  program->modules.insert(program->modules.begin(), imported_modules.begin(), imported_modules.end());
  const auto policy = compile_program(*program);
  // The compile error carries a line and column like a parse error, so it is reported the same
  // way.
  if (!policy)
    return parse_error_diagnostic(policy.error(), "tests not run: " + policy.error().message);
  return std::nullopt;
}

}  // namespace

FileTestRun run_file_tests(std::string_view text, const grammar::GrammarParse& records,
                           const std::vector<ModuleDef>& imported_modules) {
  FileTestRun result;
  // With no imports, each call passes a new empty TestStageCache, so nothing cached carries over
  // between files.
  auto analysis = imported_modules.empty()
                      ? analyse_inline_tests(records, text, TestStageCache{})
                      : analyse_inline_tests_with_imports(records, text, imported_modules);
  result.run = std::move(analysis.run);
  // A file that does not compile has no coverage warnings, which becomes an empty list.
  result.coverage = std::move(analysis.coverage_warnings).value_or(std::vector<Diagnostic>{});
  // The second parse runs only when the analysis produced no run.
  if (!result.run) result.blocked = why_tests_did_not_run(text, imported_modules);
  return result;
}

std::vector<Diagnostic> failure_diagnostics(const InlineTestRun& run) {
  std::vector<Diagnostic> out;
  for (const auto& test : run.tests) {
    if (test.passed) continue;
    Diagnostic diagnostic;
    diagnostic.range = {{test.line, 0}, {test.line, 0}};
    diagnostic.severity = DiagnosticSeverity::Error;
    diagnostic.source = "lirn";
    diagnostic.message = "test \"" + test.name + "\" failed: " + test.message;
    out.push_back(std::move(diagnostic));
  }
  return out;
}

std::string file_uri(const std::filesystem::path& path) {
  std::error_code ec;
  // If the absolute path cannot be resolved, the path as given is used, possibly relative.
  std::filesystem::path absolute = std::filesystem::absolute(path, ec);
  if (ec) absolute = path;
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string uri = "file://";
  // Each byte of the normalised path is checked separately, so a multibyte UTF-8 character becomes
  // several escapes; a space (0x20) becomes "%20".
  for (const unsigned char c : absolute.lexically_normal().string()) {
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                       c == '-' || c == '.' || c == '_' || c == '~' || c == '/';
    if (plain) {
      uri += static_cast<char>(c);
    } else {
      uri += '%';
      uri += kHex[c >> 4];
      uri += kHex[c & 0xF];
    }
  }
  return uri;
}

}  // namespace lirn::cli
