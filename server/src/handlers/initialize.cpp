// initialize and initialized: the fixed capabilities and the greeting.
#include "handlers/handlers.hpp"
#include "lirn/ide/code_lens.hpp"
#include "lirn/ide/semantic_tokens.hpp"
#include "server_info.hpp"

namespace lirn::server {
namespace {

// The legend is the encoder's own table, so an index the encoder writes
// always names the type the editor colours.
Json semantic_token_legend() {
  Json types = Json::array();
  for (const auto name : kSemanticTokenTypeNames) types.push_back(name);
  return {{"tokenTypes", std::move(types)}, {"tokenModifiers", Json::array()}};
}

Json capabilities(PositionEncoding encoding) {
  return {
      {"positionEncoding", encoding_name(encoding)},
      // Incremental: each change sends only the edited ranges.
      {"textDocumentSync", 2},
      {"hoverProvider", true},
      // "." opens a field list and a quote an import's file list; a space
      // would pop the keyword list up after every word.
      {"completionProvider", {{"triggerCharacters", {".", "\""}}}},
      {"definitionProvider", true},
      {"referencesProvider", true},
      {"documentHighlightProvider", true},
      {"renameProvider", {{"prepareProvider", true}}},
      {"workspaceSymbolProvider", true},
      {"documentSymbolProvider", true},
      {"codeActionProvider", true},
      {"documentFormattingProvider", true},
      {"executeCommandProvider", {{"commands", {"lirn.convertCedarToLirn", kRunTestsCommand}}}},
      {"semanticTokensProvider",
       {{"legend", semantic_token_legend()}, {"full", {{"delta", true}}}}},
      {"codeLensProvider", {{"resolveProvider", false}}},
      {"foldingRangeProvider", true},
      {"selectionRangeProvider", true},
      // Hover in a Cedar policy reads the schemas of its workspace folder.
      {"workspace", {{"workspaceFolders", {{"supported", true}, {"changeNotifications", true}}}}},
  };
}

// An unknown value means no trace, as for a client that sends none.
jsonrpc::Trace trace_level(const std::string& value) {
  if (value == "messages") return jsonrpc::Trace::Messages;
  if (value == "verbose") return jsonrpc::Trace::Verbose;
  return jsonrpc::Trace::Off;
}

}  // namespace

// The capabilities are the same for every editor but for the position
// unit; the client's trace setting is kept.
Reply handle_initialize(LirnLanguageServer& server, const InitializeParams& params) {
  server.connection().set_trace(trace_level(params.trace));
  server.set_encoding(negotiate_encoding(params.position_encodings));
  server.set_features(params.features);
  server.workspace_folders().set(params.workspace_folders);
  return Json{{"capabilities", capabilities(server.encoding())},
              {"serverInfo", {{"name", kServerName}, {"version", kServerVersion}}}};
}

void handle_set_trace(LirnLanguageServer& server, const SetTraceParams& params) {
  server.connection().set_trace(trace_level(params.value));
}

void handle_workspace_folders_change(LirnLanguageServer& server, const WorkspaceFoldersChange& params) {
  server.workspace_folders().change(params.added, params.removed);
}

void handle_initialized(LirnLanguageServer& server) {
  server.client().notify("window/logMessage", {{"type", 3}, {"message", "Lirn LSP initialized"}});
}

}  // namespace lirn::server
