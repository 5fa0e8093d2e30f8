// `lirn test`: runs the inline tests of Lirn files and reports every test,
// the rules they leave uncovered and a summary, as text, JSON or JUnit XML.
#include <iostream>

#include "commands.hpp"
#include "files.hpp"
#include "inline_test_run.hpp"
#include "junit.hpp"

namespace lirn::cli {
namespace {
namespace fs = std::filesystem;

constexpr FileKind kTestedKinds[] = {FileKind::Lirn};

struct TestOptions {
  std::vector<std::string> paths;
  std::string format = "text";
  std::string junit;
};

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
      const std::string where = " (" + path.string() + ":" + std::to_string(test.line + 1ULL) + ")";
      if (test.passed) {
        console.out << style.green("PASS") << ' ' << test.name << where << '\n';
      } else {
        console.out << style.red("FAIL") << ' ' << test.name << where << ": " << test.message << '\n';
      }
    }
  }
  for (const auto& warning : result.coverage) print_diagnostic(console.out, style, path, warning);
}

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

int run_test(const TestOptions& options, Console& console) {
  Verdict verdict;
  const FileSet set = collect_files(options.paths, kTestedKinds);
  for (const auto& message : set.problems) {
    print_problem(console.err, console.err_style, message);
    verdict.trouble();
  }
  const bool json = options.format == "json";
  Json payloads = Json::array();
  std::vector<FileTestOutcomes> junit;
  Tally tally;
  for (const auto& path : set.files) {
    const auto text = read_file(path);
    if (!text) {
      print_problem(console.err, console.err_style, text.error());
      verdict.trouble();
      continue;
    }
    const FileTestRun result = run_file_tests(*text);
    if (result.blocked) ++tally.untested_files;
    if (result.run) {
      for (const auto& test : result.run->tests) ++(test.passed ? tally.passed : tally.failed);
    }
    if (json) {
      payloads.push_back(test_results_params(file_uri(path), result.run));
      if (result.blocked) print_diagnostic(console.err, console.err_style, path, *result.blocked);
    } else {
      print_text(console, path, result);
    }
    if (!options.junit.empty()) junit.push_back(junit_entry(path, result));
  }
  if (json) {
    console.out << payloads.dump(2) << '\n';
  } else {
    console.out << tally.passed << " passed, " << tally.failed << " failed";
    if (tally.untested_files > 0)
      console.out << ", " << tally.untested_files
                  << (tally.untested_files == 1 ? " file" : " files") << " not tested";
    console.out << '\n';
  }
  if (!options.junit.empty()) {
    std::error_code ec;
    const fs::path target(options.junit);
    const auto mode = fs::exists(target, ec) ? WriteMode::Replace : WriteMode::CreateNew;
    if (const auto written = write_file_atomically(target, junit_xml(junit), mode); !written) {
      print_problem(console.err, console.err_style, written.error());
      verdict.trouble();
    }
  }
  if (tally.failed > 0 || tally.untested_files > 0) verdict.finding();
  return verdict.exit_code();
}

}  // namespace

Command add_test_command(CLI::App& app) {
  auto* parser = app.add_subcommand("test", "Run the inline tests of Lirn files");
  auto options = std::make_shared<TestOptions>();
  parser->add_option("PATH", options->paths, "Files, or folders searched recursively")->required();
  parser->add_option("--format", options->format, "text, or json (the test results of each file)")
      ->check(CLI::IsMember({"text", "json"}));
  parser->add_option("--junit", options->junit, "Also write the results as JUnit XML to FILE")
      ->option_text("FILE");
  return {parser, [options](Console& console) { return run_test(*options, console); }};
}

}  // namespace lirn::cli
