// Semantic tokens: the Lirn lexer's tokens, or the Cedar policy scan, from
// the analysis. Cedar schema files are not coloured.
#include "lirn/ide/semantic_tokens.hpp"

#include "handlers/handlers.hpp"
#include "json_text.hpp"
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

// `{"data":[...]}` written straight as text while the tokens are encoded: a
// large file has hundreds of thousands of numbers, each of which would
// otherwise be a JSON value of its own, or at least an entry of a copy.
std::string tokens_result(const std::vector<SemanticToken>& tokens, const ClientPositions& positions) {
  std::string text = "{\"data\":[";
  text.reserve(text.size() + tokens.size() * 16 + 2);
  SemanticToken previous;
  for (const auto& token : tokens) {
    const SemanticToken client = to_client(token, positions);
    // The delta encoding of encode_semantic_tokens, one token at a time.
    append_number(text, client.line - previous.line);
    text += ',';
    append_number(text, client.line == previous.line ? client.start - previous.start : client.start);
    text += ',';
    append_number(text, client.length);
    text += ',';
    append_number(text, client.token_type);
    text += ',';
    append_number(text, 0);
    text += ',';
    previous = client;
  }
  if (!tokens.empty()) text.pop_back();  // the last comma
  return text + "]}";
}

}  // namespace

Reply handle_semantic_tokens(LirnLanguageServer& server, const DocumentParams& params) {
  if (document_kind(params.uri) == DocumentKind::CedarSchema) return Json();
  const auto analysed = server.analysis(params.uri);
  if (!analysed) return Json();
  return jsonrpc::raw_json(tokens_result(analysed->analysis->semantic_tokens(), analysed->positions));
}

}  // namespace lirn::server
