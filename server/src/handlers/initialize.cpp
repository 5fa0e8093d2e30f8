// initialize and initialized: the fixed capabilities and the greeting.
#include "handlers/handlers.hpp"
#include "server_info.hpp"

namespace lirn::server {
namespace {

Json capabilities() {
  return {
      {"textDocumentSync", 1},  // full text on every change
      {"hoverProvider", true},
      {"completionProvider", Json::object()},
      {"definitionProvider", true},
      {"documentSymbolProvider", true},
      {"codeActionProvider", true},
      {"documentFormattingProvider", true},
      {"executeCommandProvider", {{"commands", {"lirn.convertCedarToLirn"}}}},
      {"semanticTokensProvider",
       {{"legend",
         {{"tokenTypes",
           {"keyword", "function", "variable", "property", "operator", "string", "number", "comment"}},
          {"tokenModifiers", Json::array()}}},
        {"full", true}}},
  };
}

}  // namespace

// The client's parameters are not read: the answer is the same for every
// editor.
Reply handle_initialize(LirnLanguageServer&, const Json&) {
  return Json{{"capabilities", capabilities()},
              {"serverInfo", {{"name", kServerName}, {"version", kServerVersion}}}};
}

void handle_initialized(LirnLanguageServer& server, const Json&) {
  server.client().notify("window/logMessage", {{"type", 3}, {"message", "Lirn LSP initialized"}});
}

}  // namespace lirn::server
