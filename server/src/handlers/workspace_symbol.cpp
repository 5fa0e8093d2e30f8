// workspace/symbol: rules, tests and types of the open Lirn documents and
// the files they import.
#include "handlers/handlers.hpp"
#include "handlers/navigation_files.hpp"
#include "lirn/ide/workspace_symbols.hpp"
#include "protocol_json.hpp"

namespace lirn::server {

Reply handle_workspace_symbol(LirnLanguageServer& server, const WorkspaceSymbolParams& params) {
  const auto open = other_analyses(server, "");
  Json out = Json::array();
  std::map<std::string, std::pair<std::shared_ptr<const std::string>, std::unique_ptr<ClientPositions>>> lines;
  for (const auto& symbol : workspace_symbols(open, params.query)) {
    auto& [text, positions] = lines[symbol.uri];
    if (!positions || text != symbol.text) {
      text = symbol.text;
      positions = std::make_unique<ClientPositions>(*text, server.encoding());
    }
    const Range range{positions->offset_to_client(symbol.start), positions->offset_to_client(symbol.end)};
    out.push_back(Json{{"name", symbol.name},
                       {"kind", static_cast<int>(symbol.kind)},
                       {"containerName", symbol.container},
                       {"location", {{"uri", symbol.uri}, {"range", to_json(range)}}}});
  }
  return out;
}

}  // namespace lirn::server
