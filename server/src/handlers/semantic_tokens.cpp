// Semantic tokens: the Lirn lexer's tokens, or the Cedar policy scan.
// Cedar schema files are not coloured.
#include "lirn/ide/semantic_tokens.hpp"

#include "lirn/ide/cedar_semantic_tokens.hpp"
#include "lirn/ide/document_kind.hpp"

#include "handlers/handlers.hpp"
#include "protocol_json.hpp"

namespace lirn::server {

Reply handle_semantic_tokens(LirnLanguageServer& server, const DocumentParams& params) {
  const auto& uri = params.uri;
  const DocumentKind kind = document_kind(uri);
  if (kind == DocumentKind::CedarSchema) return Json();
  const auto data = server.documents().with_text(
      uri, [cedar = kind == DocumentKind::CedarPolicy](std::string_view text) {
        return encode_semantic_tokens(cedar ? cedar_semantic_tokens(text) : semantic_tokens(text));
      });
  if (!data) return Json();
  return Json{{"data", *data}};
}

}  // namespace lirn::server
