#include "each_file.hpp"

namespace lirn::cli {

void for_each_file(std::span<const std::string> paths, std::span<const DocumentKind> kinds,
                   Console& console, Verdict& verdict, const FileVisitor& visit) {
  const FileSet set = collect_files(paths, kinds);
  for (const auto& message : set.problems) {
    print_problem(console.err, console.err_style, message);
    verdict.trouble();
  }
  for (const auto& path : set.files) {
    const auto text = read_file(path);
    if (!text) {
      print_problem(console.err, console.err_style, text.error());
      verdict.trouble();
      continue;
    }
    visit(path, *text);
  }
}

}  // namespace lirn::cli
