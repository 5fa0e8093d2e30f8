// `lirn check`: the diagnostics an editor shows for each file, printed
// compiler-style.
#include <algorithm>

#include "commands.hpp"
#include "each_file.hpp"
#include "file_imports.hpp"
#include "inline_test_run.hpp"
#include "invalid_utf8.hpp"
#include "syntax_only_check.hpp"
#include "lirn/ide/document_diagnostics.hpp"
#include "lirn/ide/syntax_diagnostics.hpp"

namespace lirn::cli {
namespace {

constexpr DocumentKind kCheckedKinds[] = {DocumentKind::Lirn, DocumentKind::CedarPolicy,
                                          DocumentKind::CedarSchema};

// A Lirn file's list as the editor's analysis makes it: the syntax, schema
// and lint diagnostics with the imported declarations seen, then the
// problems of its imports.
std::vector<Diagnostic> lirn_diagnostics(std::string_view text, const grammar::GrammarParse& records,
                                         const FileImports& imports) {
  auto diagnostics = parse_diagnostics(text, records, imports.modules);
  diagnostics.insert(diagnostics.end(), imports.problems.begin(), imports.problems.end());
  return diagnostics;
}

// What an editor ends up showing for the file, plus its failing inline tests
// as errors (an editor shows those in its test view instead).
std::vector<Diagnostic> diagnostics_of(const std::filesystem::path& path, std::string_view text,
                                       const ImportReader& reader) {
  const std::string name = path.string();
  const DocumentKind kind = document_kind(name);
  const bool full = text.size() <= kFullCheckLimit;
  const bool lirn = full && kind == DocumentKind::Lirn;
  const auto records = lirn ? grammar::parse_grammar(text) : grammar::GrammarParse{};
  const FileImports imports = lirn ? reader.follow(path, text, records) : FileImports{};
  auto diagnostics = lirn ? lirn_diagnostics(text, records, imports)
                     : full ? document_diagnostics(kind, text)
                            : syntax_only_diagnostics(kind, text);
  if (const auto invalid = find_invalid_utf8(text))
    diagnostics.push_back(invalid_utf8_diagnostic(kind, text, *invalid));
  if (!lirn || !runs_inline_tests(name)) return diagnostics;
  FileTestRun tests = run_file_tests(text, records, imports.modules);
  diagnostics.insert(diagnostics.end(), tests.coverage.begin(), tests.coverage.end());
  if (tests.run) {
    for (auto& failure : failure_diagnostics(*tests.run)) diagnostics.push_back(std::move(failure));
  }
  return diagnostics;
}

}  // namespace

int run_check(const CheckOptions& options, Console& console) {
  Verdict verdict;
  const ImportReader reader;
  for_each_file(options.paths, kCheckedKinds, console, verdict,
                [&](const std::filesystem::path& path, const FileSnapshot& file) {
                  auto diagnostics = diagnostics_of(path, file.text, reader);
                  sort_by_position(diagnostics);
                  for (const auto& diagnostic : diagnostics) {
                    print_diagnostic(console.out, console.out_style, path, diagnostic);
                    if (diagnostic.severity == DiagnosticSeverity::Error) verdict.finding();
                  }
                });
  return verdict.exit_code();
}

}  // namespace lirn::cli
