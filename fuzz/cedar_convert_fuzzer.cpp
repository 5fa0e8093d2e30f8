// Fuzz target: any bytes through the Cedar-to-Lirn conversion. Besides not
// crashing, a successful conversion must print Lirn that the Lirn parser
// accepts; anything else aborts so the input is kept.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "lirn/cedar/import.hpp"
#include "lirn/syntax/parser.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto program = lirn::cedar::from_cedar(text);
  auto source = lirn::cedar::from_cedar_to_source(text);
  if (bool(program) != bool(source)) std::abort();
  if (!source) return 0;
  auto read_back = lirn::Parser::parse(*source);
  if (!read_back || read_back->rules.size() != program->rules.size()) {
    std::fprintf(stderr, "converted text does not read back:\n%s\n", source->c_str());
    std::abort();
  }
  return 0;
}
