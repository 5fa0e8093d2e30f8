// The document outline, by file kind.
#include "file_kind.hpp"
#include "handlers/handlers.hpp"
#include "lirn/ide/cedar_features.hpp"
#include "lirn/ide/symbols.hpp"
#include "protocol_json.hpp"

namespace lirn::server {
namespace {

std::vector<DocumentSymbol> outline(const std::string& uri, std::string_view text) {
  if (is_cedarschema_uri(uri)) return cedarschema_document_symbols(text);
  if (is_cedar_uri(uri)) return cedar_document_symbols(text);
  return document_symbols(text);
}

}  // namespace

Reply handle_document_symbol(LirnLanguageServer& server, const Json& params) {
  const auto uri = document_uri(params);
  auto symbols = server.documents().with_text(uri, [&](std::string_view text) {
    Json out = Json::array();
    for (const auto& symbol : outline(uri, text)) out.push_back(to_json(symbol));
    return out;
  });
  if (!symbols) return Json();
  return *symbols;
}

}  // namespace lirn::server
