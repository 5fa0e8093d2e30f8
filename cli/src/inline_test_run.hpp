// A Lirn file's inline tests as the command-line tool reports them: the
// library's run and coverage warnings, plus the reason when the tests could
// not run at all, which an editor never shows but a tool must not hide.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lirn/ide/types.hpp"
#include "lirn/ide/inline_tests.hpp"
#include "lirn/syntax/schema.hpp"
#include "lirn/syntax/grammar/program.hpp"
#include "lirn/syntax/parse_error.hpp"

namespace lirn::cli {

struct FileTestRun {
  std::optional<InlineTestRun> run;
  // Rules the tests do not cover both ways (every rule when the file has no
  // test); empty when the file does not compile.
  std::vector<Diagnostic> coverage;
  // The parse or compile error that kept the file's tests from running; absent
  // when they ran or the file has none.
  std::optional<Diagnostic> blocked;
};

// With the schema declarations the file imports (file_imports.hpp) visible
// to its `is` checks, as in the editor.
FileTestRun run_file_tests(std::string_view text, const grammar::GrammarParse& records,
                           const std::vector<ModuleDef>& imported_modules);

// A hand-written front end's error as an editor diagnostic (an Error with
// source "lirn" and an empty range at its position) saying `message`.
Diagnostic parse_error_diagnostic(const ParseError& error, std::string message);

// Each failing test as an error at the start of its line.
std::vector<Diagnostic> failure_diagnostics(const InlineTestRun& run);

// `file://` URI of the file's absolute path, bytes outside the unreserved
// set and "/" percent-encoded.
std::string file_uri(const std::filesystem::path& path);

}  // namespace lirn::cli
