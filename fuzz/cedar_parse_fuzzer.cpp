// Fuzz target: any bytes through the Cedar lexer and parser, and the debug
// text of whatever parses. Must never crash, hang or exhaust the stack.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "lirn/cedar/debug_text.hpp"
#include "lirn/cedar/lexer.hpp"
#include "lirn/cedar/parser.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  (void)lirn::cedar::tokenize(text);
  if (auto set = lirn::cedar::parse(text)) (void)lirn::cedar::debug_text(*set);
  return 0;
}
