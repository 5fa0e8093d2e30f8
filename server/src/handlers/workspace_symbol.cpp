// workspace/symbol: rules, tests and types of the open Lirn documents and
// the files they import.
#include "handlers/handlers.hpp"
#include "handlers/navigation_files.hpp"
#include "json_text.hpp"
#include "lirn/ide/workspace_symbols.hpp"
#include "protocol_json.hpp"

namespace lirn::server {

// Written straight as JSON text: a large file has thousands of symbols,
// each a handful of small JSON values otherwise.
Reply handle_workspace_symbol(LirnLanguageServer& server, const WorkspaceSymbolParams& params) {
  const auto open = other_analyses(server, "");
  std::map<std::string, std::pair<std::shared_ptr<const std::string>, std::unique_ptr<ClientPositions>>> lines;
  jsonrpc::RawJsonText out;
  out += '[';
  for (const auto& symbol : workspace_symbols(open, params.query)) {
    auto& [text, positions] = lines[symbol.uri];
    if (!positions || text != symbol.text) {
      text = symbol.text;
      positions = std::make_unique<ClientPositions>(*text, server.encoding());
    }
    append_separator(out);
    out += "{\"name\":";
    append_string(out, symbol.name);
    out += ",\"kind\":";
    append_number(out, static_cast<std::uint32_t>(symbol.kind));
    out += ",\"containerName\":";
    append_string(out, symbol.container);
    out += ",\"location\":{\"uri\":";
    append_string(out, symbol.uri);
    out += ",\"range\":";
    append_range(out, Range{positions->offset_to_client(symbol.start), positions->offset_to_client(symbol.end)});
    out += "}}";
  }
  out += ']';
  return std::move(out).take();
}

}  // namespace lirn::server
