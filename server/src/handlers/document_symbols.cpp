// The document outline, by file kind.
#include "handlers/handlers.hpp"
#include "lirn/ide/cedar_schema_symbols.hpp"
#include "lirn/ide/cedar_symbols.hpp"
#include "lirn/ide/document_kind.hpp"
#include "lirn/ide/symbols.hpp"
#include "protocol_json.hpp"

namespace lirn::server {
namespace {

std::vector<DocumentSymbol> outline(const std::string& uri, std::string_view text) {
  switch (document_kind(uri)) {
    case DocumentKind::CedarSchema: return cedarschema_document_symbols(text);
    case DocumentKind::CedarPolicy: return cedar_document_symbols(text);
    case DocumentKind::Lirn: break;
  }
  return document_symbols(text);
}

}  // namespace

Reply handle_document_symbol(LirnLanguageServer& server, const DocumentParams& params) {
  const auto& uri = params.uri;
  auto symbols = server.documents().with_text(uri, [&](std::string_view text) {
    const ClientPositions positions = server.positions(text);
    Json out = Json::array();
    for (const auto& symbol : outline(uri, text)) out.push_back(to_json(symbol, positions));
    return out;
  });
  if (!symbols) return Json();
  return *symbols;
}

}  // namespace lirn::server
