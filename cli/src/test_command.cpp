// `lirn test`: runs the inline tests of Lirn files and reports every test,
// the rules they leave uncovered and a summary, as text, JSON or JUnit XML.
#include <iostream>

#include "commands.hpp"
#include "each_file.hpp"
#include "file_imports.hpp"
#include "inline_test_run.hpp"
#include "junit.hpp"

#include "lirn/syntax/json/text.hpp"

namespace lirn::cli {
namespace {
namespace fs = std::filesystem;

// The kinds handed to files_to_visit: only Lirn files are collected for testing.
constexpr DocumentKind kTestedKinds[] = {DocumentKind::Lirn};

// Counts behind the summary and the exit verdict. A blocked file adds to untested_files, and none
// of its tests reach passed or failed.
struct Tally {
  std::size_t passed = 0;
  std::size_t failed = 0;
  std::size_t untested_files = 0;
};

void print_text(Console& console, const fs::path& path, const FileTestRun& result) {
  const Style& style = console.out_style;
  if (result.blocked) print_diagnostic(console.out, style, path, *result.blocked);
  if (result.run) {
    for (const auto& test : result.run->tests) {
      // test.line is zero-based. Adding 1ULL makes it one-based and keeps to_string on an unsigned
      // overload, so a test on line index 3 prints as ":4".
      const std::string where = " (" + printable(path.string()) + ":" + std::to_string(test.line + 1ULL) + ")";
      if (test.passed) {
        console.out << style.green("PASS") << ' ' << printable(test.name) << where << '\n';
      } else {
        console.out << style.red("FAIL") << ' ' << printable(test.name) << where << ": "
                    << printable(test.message) << '\n';
      }
    }
  }
  // Coverage warnings follow the file's test lines, so they come after its PASS and FAIL output.
  for (const auto& warning : result.coverage) print_diagnostic(console.out, style, path, warning);
}

// A blocked file becomes one failing pseudo-test named "(file)" at the line where its diagnostic
// starts. This way the JUnit report shows the file as failed even though none of its tests ran.
FileTestOutcomes junit_entry(const fs::path& path, const FileTestRun& result) {
  FileTestOutcomes entry{path, {}};
  if (result.blocked) entry.tests.push_back({"(file)", result.blocked->range.start.line, false,
                                             result.blocked->message});
  if (result.run) {
    for (const auto& test : result.run->tests)
      entry.tests.push_back({test.name, test.line, test.passed, test.message});
  }
  return entry;
}

// What the run gathers over its files before the summary.
struct Collected {
  Tally tally;
  Json payloads = Json::array();
  std::vector<FileTestOutcomes> junit;
};

// An import that cannot be followed is an error of the file, printed where
// the reason for tests not running goes.
void report_import_problems(const TestOptions& options, Console& console, const fs::path& path,
                            const FileImports& imports, Verdict& verdict) {
  // In JSON mode stdout carries only the array printed at the end, so problems go to stderr. In
  // text mode they join the report on stdout.
  const bool json = options.format == "json";
  for (const auto& problem : imports.problems) {
    print_diagnostic(json ? console.err : console.out, json ? console.err_style : console.out_style, path, problem);
    // Each import problem counts as a finding on its own, even if the file's tests all pass.
    verdict.finding();
  }
}

void report_file(const TestOptions& options, Console& console, const fs::path& path,
                 const FileTestRun& result, Collected& collected) {
  if (result.blocked) ++collected.tally.untested_files;
  if (result.run) {
    for (const auto& test : result.run->tests)
      ++(test.passed ? collected.tally.passed : collected.tally.failed);
  }
  if (options.format == "json") {
    // One payload per file, including blocked ones, whose result.run is passed along as it is.
    collected.payloads.push_back(test_results_params(file_uri(path), result.run));
    if (result.blocked) print_diagnostic(console.err, console.err_style, path, *result.blocked);
  } else {
    print_text(console, path, result);
  }
  // JUnit entries are gathered only when a report path was given, and are written once after every
  // file.
  if (!options.junit.empty()) collected.junit.push_back(junit_entry(path, result));
}

void print_summary(Console& console, const Tally& tally) {
  console.out << tally.passed << " passed, " << tally.failed << " failed";
  if (tally.untested_files > 0)
    console.out << ", " << tally.untested_files << (tally.untested_files == 1 ? " file" : " files")
                << " not tested";
  console.out << '\n';
}

}  // namespace

int run_test(const TestOptions& options, Console& console) {
  Verdict verdict;
  Collected collected;
  const auto files = files_to_visit(options.paths, kTestedKinds, console, verdict);
  // The report is written last, atomically: over a policy it would replace it.
  if (!options.junit.empty() && is_one_of(options.junit, files)) {
    print_problem(console.err, console.err_style,
                  options.junit + ": is one of the tested files; write the JUnit report elsewhere");
    // Returned before any file is read or any output is produced.
    return kExitTrouble;
  }
  const ImportReader reader;
  for_each_file(files, console, verdict,
                [&](const fs::path& path, const FileSnapshot& file) {
                  // The records are parsed once and shared by the import reader and the test run.
                  const auto records = grammar::parse_grammar(file.text);
                  const FileImports imports = reader.follow(path, file.text, records);
                  // Import problems are printed before the file's test results.
                  report_import_problems(options, console, path, imports, verdict);
                  report_file(options, console, path, run_file_tests(file.text, records, imports.modules), collected);
                });
  if (options.format == "json") {
    console.out << json_text(collected.payloads, 2) << '\n';
  } else {
    print_summary(console, collected.tally);
  }
  if (!options.junit.empty()) {
    std::error_code ec;
    const fs::path target(options.junit);
    // Replace is chosen when the target exists, CreateNew otherwise. The ec overload does not
    // throw, and an error reads as absent.
    const auto mode = fs::exists(target, ec) ? WriteMode::Replace : WriteMode::CreateNew;
    if (const auto written = write_file_atomically(target, junit_xml(collected.junit), mode);
        !written) {
      print_problem(console.err, console.err_style, written.error());
      verdict.trouble();
    }
  }
  // Decided after the report is written, so the JUnit file is produced even when tests fail or
  // files are blocked.
  if (collected.tally.failed > 0 || collected.tally.untested_files > 0) verdict.finding();
  return verdict.exit_code();
}

}  // namespace lirn::cli
