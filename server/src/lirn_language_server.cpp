#include "lirn_language_server.hpp"

#include "handlers/handlers.hpp"

namespace lirn::server {

LirnLanguageServer::LirnLanguageServer(jsonrpc::Connection& connection) : connection_(connection) {
  register_handlers();
}

bool LirnLanguageServer::notify_if_current(const std::string& uri, std::uint64_t revision,
                                           const std::string& method, Json params) {
  std::lock_guard lock(publish_mutex_);
  if (!documents_.is_current(uri, revision)) return false;
  client().notify(method, std::move(params));
  return true;
}

void LirnLanguageServer::register_handlers() {
  auto request = [this](const char* method, Reply (*handler)(LirnLanguageServer&, const Json&)) {
    connection_.on_request(method, [this, handler](const Json& params) { return handler(*this, params); });
  };
  auto notification = [this](const char* method, void (*handler)(LirnLanguageServer&, const Json&)) {
    connection_.on_notification(method, [this, handler](const Json& params) { handler(*this, params); });
  };
  request("initialize", handle_initialize);
  notification("initialized", handle_initialized);
  notification("textDocument/didOpen", handle_did_open);
  notification("textDocument/didChange", handle_did_change);
  notification("textDocument/didClose", handle_did_close);
  request("textDocument/hover", handle_hover);
  request("textDocument/completion", handle_completion);
  request("textDocument/semanticTokens/full", handle_semantic_tokens);
  request("textDocument/codeAction", handle_code_action);
  request("textDocument/documentSymbol", handle_document_symbol);
  request("workspace/executeCommand", handle_execute_command);
  request("textDocument/formatting", handle_formatting);
  request("textDocument/definition", handle_definition);
}

}  // namespace lirn::server
