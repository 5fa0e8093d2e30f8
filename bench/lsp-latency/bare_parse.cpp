// The baseline of the latency benchmark: the bare tree-sitter parse of the
// Lirn grammar over each file named on the command line, nothing else. Prints
// one line per file: its name, the median full parse and the median
// incremental reparse after one character typed in the middle (ts_tree_edit
// and a parse from the old tree), in milliseconds.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <tree_sitter/api.h>

#include "lirn/syntax/grammar/program.hpp"

namespace {

double parse_ms(const std::string& text) {
  const auto start = std::chrono::steady_clock::now();
  TSParser* parser = ts_parser_new();
  ts_parser_set_language(parser, tree_sitter_lirn());
  TSTree* tree = ts_parser_parse_string(parser, nullptr, text.data(), static_cast<std::uint32_t>(text.size()));
  const bool ok = ts_node_child_count(ts_tree_root_node(tree)) > 0;
  ts_tree_delete(tree);
  ts_parser_delete(parser);
  const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
  return ok ? took.count() : -1;
}

// The edit the latency benchmark types: one character at the start of a
// line near the middle.
double reparse_ms(const std::string& text) {
  TSParser* parser = ts_parser_new();
  ts_parser_set_language(parser, tree_sitter_lirn());
  TSTree* old_tree = ts_parser_parse_string(parser, nullptr, text.data(), static_cast<std::uint32_t>(text.size()));
  std::size_t at = text.find('\n', text.size() / 2);
  at = at == std::string::npos ? text.size() : at + 1;
  const std::string edited = text.substr(0, at) + "a" + text.substr(at);
  const auto row = static_cast<std::uint32_t>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(at), '\n'));
  const auto byte = static_cast<std::uint32_t>(at);
  const TSInputEdit edit{byte, byte, byte + 1, {row, 0}, {row, 0}, {row, 1}};
  const auto start = std::chrono::steady_clock::now();
  ts_tree_edit(old_tree, &edit);
  TSTree* tree = ts_parser_parse_string(parser, old_tree, edited.data(), static_cast<std::uint32_t>(edited.size()));
  const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
  ts_tree_delete(tree);
  ts_tree_delete(old_tree);
  ts_parser_delete(parser);
  return took.count();
}

double median(std::vector<double> times) {
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  constexpr int kRuns = 21;
  for (int i = 1; i < argc; ++i) {
    std::ifstream in(argv[i], std::ios::binary);
    if (!in) {
      std::fprintf(stderr, "cannot read %s\n", argv[i]);
      return 1;
    }
    std::stringstream buffer;
    buffer << in.rdbuf();
    const std::string text = buffer.str();
    std::vector<double> full;
    std::vector<double> incremental;
    for (int run = 0; run < kRuns; ++run) {
      full.push_back(parse_ms(text));
      incremental.push_back(reparse_ms(text));
    }
    std::printf("%s %.3f %.3f\n", argv[i], median(full), median(incremental));
  }
  return 0;
}
