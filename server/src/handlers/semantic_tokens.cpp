// Semantic tokens: the Lirn lexer's tokens, or the Cedar policy scan.
// Cedar schema files are not coloured.
#include "lirn/ide/semantic_tokens.hpp"

#include "lirn/ide/cedar_semantic_tokens.hpp"
#include "lirn/ide/document_kind.hpp"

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

}  // namespace

Reply handle_semantic_tokens(LirnLanguageServer& server, const DocumentParams& params) {
  const auto& uri = params.uri;
  const DocumentKind kind = document_kind(uri);
  if (kind == DocumentKind::CedarSchema) return Json();
  const auto data = server.documents().with_text(uri, [&server, cedar = kind == DocumentKind::CedarPolicy](
                                                            std::string_view text) {
    auto tokens = cedar ? cedar_semantic_tokens(text) : semantic_tokens(text);
    const ClientPositions positions = server.positions(text);
    for (auto& token : tokens) token = to_client(token, positions);
    return encode_semantic_tokens(tokens);
  });
  if (!data) return Json();
  return Json{{"data", *data}};
}

}  // namespace lirn::server
