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
void handle_workspace_folders_change(LirnLanguageServer& server, const WorkspaceFoldersChange& params);

// text_sync.cpp
void handle_did_open(LirnLanguageServer& server, const DidOpenParams& params);
void handle_did_change(LirnLanguageServer& server, const DidChangeParams& params);
void handle_did_close(LirnLanguageServer& server, const DocumentParams& params);

// diagnostics_pipeline.cpp: publishes the analysis of revision `revision`
// of `uri` (building it if nobody has yet) while that revision is current.
void publish_diagnostics(LirnLanguageServer& server, const std::string& uri, std::uint64_t revision);
// Sends an analysis's diagnostics and (for ".lirn" files) its test results,
// whether or not they were sent before; false when its text is no longer
// current.
bool send_analysis(LirnLanguageServer& server, const std::string& uri, const Analysed& analysed);

// after_publish.cpp: what is made for a revision once its diagnostics are
// out, off the path of the next keystroke and of the first request.
void after_publish(LirnLanguageServer& server, const std::string& uri, const Analysed& analysed);

// hover.cpp
Reply handle_hover(LirnLanguageServer& server, const PositionParams& params);

// completion.cpp: malformed parameters get the keyword list, never an error.
Reply handle_completion(LirnLanguageServer& server, const Json& params);

// semantic_tokens.cpp
Reply handle_semantic_tokens(LirnLanguageServer& server, const DocumentParams& params);
Reply handle_semantic_tokens_delta(LirnLanguageServer& server, const SemanticTokensDeltaParams& params);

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

// code_lens.cpp
Reply handle_code_lens(LirnLanguageServer& server, const DocumentParams& params);

// run_tests.cpp: the command lirn.runTests, with its arguments.
Reply run_tests(LirnLanguageServer& server, const Json& arguments);

// folding_range.cpp
Reply handle_folding_range(LirnLanguageServer& server, const DocumentParams& params);

// selection_range.cpp
Reply handle_selection_range(LirnLanguageServer& server, const SelectionRangeParams& params);
// references.cpp, document_highlight.cpp, rename.cpp, workspace_symbol.cpp
Reply handle_references(LirnLanguageServer& server, const ReferenceParams& params);
Reply handle_document_highlight(LirnLanguageServer& server, const PositionParams& params);
Reply handle_prepare_rename(LirnLanguageServer& server, const PositionParams& params);
Reply handle_rename(LirnLanguageServer& server, const RenameParams& params);
Reply handle_workspace_symbol(LirnLanguageServer& server, const WorkspaceSymbolParams& params);

// import_updates.cpp: after `uri` changed, analyses again (and publishes)
// the open documents that import it.
void reanalyse_importers(LirnLanguageServer& server, const std::string& uri);

}  // namespace lirn::server
