// The method handlers of the server, one file per feature. Each receives its
// parameters already decoded (protocol.hpp). Request handlers answer a
// result or an error; notification handlers run on the reader thread in
// arrival order and hand heavy work to the worker pool.
#pragma once

#include "lirn_language_server.hpp"
#include "protocol.hpp"

namespace lirn::server {

// initialize.cpp
Reply handle_initialize(LirnLanguageServer& server, const InitializeParams& params);
void handle_initialized(LirnLanguageServer& server);
void handle_set_trace(LirnLanguageServer& server, const SetTraceParams& params);

// text_sync.cpp
void handle_did_open(LirnLanguageServer& server, const DidOpenParams& params);
void handle_did_change(LirnLanguageServer& server, const DidChangeParams& params);
void handle_did_close(LirnLanguageServer& server, const DocumentParams& params);

// diagnostics_pipeline.cpp: publishes the analysis of revision `revision`
// of `uri` (building it if nobody has yet) while that revision is current.
void publish_diagnostics(LirnLanguageServer& server, const std::string& uri, std::uint64_t revision);

// hover.cpp
Reply handle_hover(LirnLanguageServer& server, const PositionParams& params);

// completion.cpp: malformed parameters get the keyword list, never an error.
Reply handle_completion(LirnLanguageServer& server, const Json& params);

// semantic_tokens.cpp
Reply handle_semantic_tokens(LirnLanguageServer& server, const DocumentParams& params);

// code_actions.cpp
Reply handle_code_action(LirnLanguageServer& server, const CodeActionParams& params);

// execute_command.cpp
Reply handle_execute_command(LirnLanguageServer& server, const ExecuteCommandParams& params);

// document_symbols.cpp
Reply handle_document_symbol(LirnLanguageServer& server, const DocumentParams& params);

// formatting.cpp
Reply handle_formatting(LirnLanguageServer& server, const DocumentParams& params);

// definition.cpp
Reply handle_definition(LirnLanguageServer& server, const PositionParams& params);

}  // namespace lirn::server
