// The document outline, by file kind (the analysis picks the outline).
#include "handlers/handlers.hpp"
#include "protocol_json.hpp"

namespace lirn::server {

Reply handle_document_symbol(LirnLanguageServer& server, const DocumentParams& params) {
  const auto analysed = server.analysis(params.uri);
  if (!analysed) return Json();
  Json out = Json::array();
  for (const auto& symbol : analysed->analysis->symbols()) out.push_back(to_json(symbol, analysed->positions));
  return out;
}

}  // namespace lirn::server
