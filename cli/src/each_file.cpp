/*
 * Runs the file loop in two stages: `files_to_visit` builds the whole sorted list and reports
 * search problems, then `for_each_file` reads each path in turn and hands its snapshot to the
 * visitor, so both kinds of problem are reported without stopping the run.
 */
#include "each_file.hpp"

namespace lirn::cli {

std::vector<std::filesystem::path> files_to_visit(std::span<const std::string> paths,
                                                  std::span<const DocumentKind> kinds,
                                                  Console& console, Verdict& verdict) {
  // Both files and problems come back together; printing every problem here and still returning
  // the files lets a bad argument mark trouble without stopping the good ones.
  FileSet set = collect_files(paths, kinds);
  for (const auto& message : set.problems) {
    print_problem(console.err, console.err_style, message);
    verdict.trouble();
  }
  return std::move(set.files);
}

void for_each_file(std::span<const std::filesystem::path> files, Console& console, Verdict& verdict,
                   const FileVisitor& visit) {
  for (const auto& path : files) {
    const auto file = read_file(path);
    if (!file) {
      print_problem(console.err, console.err_style, file.error());
      verdict.trouble();
      // One unreadable file only marks trouble; the visitor is never called for it and the loop
      // goes on.
      continue;
    }
    visit(path, *file);
  }
}

void for_each_file(std::span<const std::string> paths, std::span<const DocumentKind> kinds,
                   Console& console, Verdict& verdict, const FileVisitor& visit) {
  // All search problems are printed before the first file is visited.
  for_each_file(files_to_visit(paths, kinds, console, verdict), console, verdict, visit);
}

}  // namespace lirn::cli
