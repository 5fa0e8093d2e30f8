// The baseline of the latency benchmark: the bare tree-sitter parse of the
// Lirn grammar over each file named on the command line, nothing else. Prints
// one line per file: its name and the median parse time in milliseconds.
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
    std::vector<double> times;
    for (int run = 0; run < kRuns; ++run) times.push_back(parse_ms(text));
    std::sort(times.begin(), times.end());
    std::printf("%s %.3f\n", argv[i], times[kRuns / 2]);
  }
  return 0;
}
