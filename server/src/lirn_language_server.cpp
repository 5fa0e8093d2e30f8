#include "lirn_language_server.hpp"

#include "handlers/handlers.hpp"
#include "import_files.hpp"

namespace lirn::server {

LirnLanguageServer::LirnLanguageServer(jsonrpc::Connection& connection) : connection_(connection) {
  register_handlers();
  documents_.set_import_resolver(std::make_shared<const FileImportResolver>(documents_));
  // The end of the session cancels the analyses still running, so the
  // process ends promptly.
  connection_.on_stop([this] { documents_.stop(); });
}

bool LirnLanguageServer::notify_if_current(const std::string& uri, std::uint64_t revision,
                                           const std::string& method, Json params) {
  std::lock_guard lock(publish_mutex_);
  // Once the session ends nobody reads the result; false also stops the
  // rest of the analysis.
  if (connection_.stopping() || !documents_.is_current(uri, revision)) return false;
  client().notify(method, std::move(params));
  return true;
}

// Every handler is wrapped so that its parameters are decoded first: a
// request with malformed parameters is answered with Invalid params, a
// notification with them is logged and dropped.
template <typename Params>
void LirnLanguageServer::request(const char* method, Decoded<Params> (*decode)(const Json&),
                                 Reply (*handler)(LirnLanguageServer&, const Params&), jsonrpc::Lane lane) {
  connection_.on_request(
      method,
      [this, decode, handler](const Json& params) -> Reply {
        auto decoded = decode(params);
        if (!decoded) return tl::make_unexpected(decoded.error());
        return handler(*this, *decoded);
      },
      lane);
}

template <typename Params>
void LirnLanguageServer::notification(const char* method, Decoded<Params> (*decode)(const Json&),
                                      void (*handler)(LirnLanguageServer&, const Params&)) {
  connection_.on_notification(method, [this, method, decode, handler](const Json& params) {
    auto decoded = decode(params);
    if (!decoded) {
      connection_.log().error(std::string(method) + ": " + decoded.error().message);
      return;
    }
    handler(*this, *decoded);
  });
}

void LirnLanguageServer::register_handlers() {
  request("initialize", decode_initialize, handle_initialize);
  connection_.on_notification("initialized", [this](const Json&) { handle_initialized(*this); });
  notification("textDocument/didOpen", decode_did_open, handle_did_open);
  notification("textDocument/didChange", decode_did_change, handle_did_change);
  notification("textDocument/didClose", decode_document, handle_did_close);
  notification("$/setTrace", decode_set_trace, handle_set_trace);
  // Hover reads the current text's analysis; completion answers from the
  // latest one and lists folders, so both run off the reader thread.
  request("textDocument/hover", decode_position, handle_hover);
  connection_.on_request("textDocument/completion",
                         [this](const Json& params) { return handle_completion(*this, params); });
  request("textDocument/semanticTokens/full", decode_document, handle_semantic_tokens);
  request("textDocument/semanticTokens/full/delta", decode_semantic_tokens_delta, handle_semantic_tokens_delta);
  request("textDocument/codeAction", decode_code_action, handle_code_action);
  request("textDocument/documentSymbol", decode_document, handle_document_symbol);
  request("workspace/executeCommand", decode_execute_command, handle_execute_command);
  request("textDocument/formatting", decode_document, handle_formatting);
  request("textDocument/definition", decode_position, handle_definition);
  request("textDocument/codeLens", decode_document, handle_code_lens);
  request("textDocument/foldingRange", decode_document, handle_folding_range);
  request("textDocument/selectionRange", decode_selection_range, handle_selection_range);
  request("textDocument/references", decode_references, handle_references);
  request("textDocument/documentHighlight", decode_position, handle_document_highlight);
  request("textDocument/prepareRename", decode_position, handle_prepare_rename);
  request("textDocument/rename", decode_rename, handle_rename);
  request("workspace/symbol", decode_workspace_symbol, handle_workspace_symbol);
  notification("workspace/didChangeWorkspaceFolders", decode_workspace_folders_change, handle_workspace_folders_change);
}

}  // namespace lirn::server
