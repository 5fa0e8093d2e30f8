// The method handlers of the server, one file per feature. Request handlers
// answer a result or an error; notification handlers run on the reader
// thread in arrival order and hand heavy work to the worker pool.
#pragma once

#include "lirn_language_server.hpp"

namespace lirn::server {

// initialize.cpp
Reply handle_initialize(LirnLanguageServer& server, const Json& params);
void handle_initialized(LirnLanguageServer& server, const Json& params);

// text_sync.cpp
void handle_did_open(LirnLanguageServer& server, const Json& params);
void handle_did_change(LirnLanguageServer& server, const Json& params);
void handle_did_close(LirnLanguageServer& server, const Json& params);

// diagnostics_pipeline.cpp: analyses `text` (revision `revision` of `uri`)
// and publishes its diagnostics while that revision is current.
void publish_diagnostics(LirnLanguageServer& server, const std::string& uri, const std::string& text,
                         std::uint64_t revision);

// keywords.cpp
Reply handle_hover(LirnLanguageServer& server, const Json& params);
Reply handle_completion(LirnLanguageServer& server, const Json& params);

// semantic_tokens.cpp
Reply handle_semantic_tokens(LirnLanguageServer& server, const Json& params);

// code_actions.cpp
Reply handle_code_action(LirnLanguageServer& server, const Json& params);

// execute_command.cpp
Reply handle_execute_command(LirnLanguageServer& server, const Json& params);

// document_symbols.cpp
Reply handle_document_symbol(LirnLanguageServer& server, const Json& params);

// formatting.cpp
Reply handle_formatting(LirnLanguageServer& server, const Json& params);

// definition.cpp
Reply handle_definition(LirnLanguageServer& server, const Json& params);

}  // namespace lirn::server
