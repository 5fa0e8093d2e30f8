// Feeds arbitrary bytes to the semantic tokens of Lirn files and their delta
// encoding: no crash, tokens in document order on lines that exist, no
// zero-length token, and an encoding of five numbers per token that decodes
// back to the same positions.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "lirn/ide/semantic_tokens.hpp"

namespace {

void require(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto lines = static_cast<std::uint32_t>(std::count(text.begin(), text.end(), '\n') + 1);

  const auto tokens = lirn::semantic_tokens(text);
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    const auto& t = tokens[i];
    require(t.line < lines && t.length > 0 && t.token_type < lirn::kSemanticTokenTypeNames.size());
    require(t.token_type != static_cast<std::uint32_t>(lirn::SemanticTokenType::Function));
    if (i > 0) {
      const auto& p = tokens[i - 1];
      require(p.line < t.line || (p.line == t.line && p.start < t.start));
    }
  }

  const auto encoded = lirn::encode_semantic_tokens(tokens);
  require(encoded.size() == tokens.size() * 5);
  std::uint32_t line = 0;
  std::uint32_t start = 0;
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    const std::uint32_t* d = &encoded[i * 5];
    start = d[0] == 0 ? start + d[1] : d[1];
    line += d[0];
    require(line == tokens[i].line && start == tokens[i].start);
    require(d[2] == tokens[i].length && d[3] == tokens[i].token_type && d[4] == 0);
  }
  return 0;
}
