// Semantic tokens: the Lirn lexer's tokens, or the Cedar policy scan, from
// the analysis. Cedar schema files are not coloured.
#include "lirn/ide/semantic_tokens.hpp"

#include <charconv>

#include "handlers/handlers.hpp"
#include "protocol_json.hpp"

namespace lirn::server {
namespace {

// A token's start and length in the editor's unit. Tokens never span lines,
// so start and end stay on one line of the editor's too.
SemanticToken to_client(const SemanticToken& token, const ClientPositions& positions) {
  const Position start = positions.to_client(Position{token.line, token.start});
  const Position end = positions.to_client(Position{token.line, token.start + token.length});
  const std::uint32_t length = end.line == start.line ? end.character - start.character : 0;
  return SemanticToken{token.token_type, start.line, start.character, length};
}

// `{"data":[...]}` written straight as text: a large file has hundreds of
// thousands of numbers, each of which would otherwise be a JSON value of
// its own.
std::string tokens_result(const std::vector<std::uint32_t>& data) {
  std::string text = "{\"data\":[";
  text.reserve(text.size() + data.size() * 3 + 2);
  char digits[16];
  for (std::size_t i = 0; i < data.size(); ++i) {
    if (i != 0) text += ',';
    const auto written = std::to_chars(digits, digits + sizeof digits, data[i]);
    text.append(digits, written.ptr);
  }
  return text + "]}";
}

}  // namespace

Reply handle_semantic_tokens(LirnLanguageServer& server, const DocumentParams& params) {
  if (document_kind(params.uri) == DocumentKind::CedarSchema) return Json();
  const auto analysed = server.analysis(params.uri);
  if (!analysed) return Json();
  auto tokens = analysed->analysis->semantic_tokens();
  for (auto& token : tokens) token = to_client(token, analysed->positions);
  return jsonrpc::raw_json(tokens_result(encode_semantic_tokens(tokens)));
}

}  // namespace lirn::server
