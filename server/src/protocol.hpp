// The typed parameters of every method the server handles, decoded from the
// raw JSON in one place. A handler receives a struct whose fields are known
// to be present and of the right kind; anything else is answered with
// Invalid params before a handler runs. Pure functions, thread-safe.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <tl/expected.hpp>

#include "jsonrpc/client.hpp"
#include "jsonrpc/json_body.hpp"
#include "lirn/text/position.hpp"

namespace lirn::server {

using jsonrpc::Json;
using jsonrpc::ResponseError;

template <typename T>
using Decoded = tl::expected<T, ResponseError>;

// What the client said it can do, where that changes what the server sends.
struct ClientFeatures {
  bool line_folding_only = false;  // textDocument.foldingRange.lineFoldingOnly
  bool code_lens_refresh = false;  // workspace.codeLens.refreshSupport
};

// initialize: only what changes the answer.
struct InitializeParams {
  // `capabilities.general.positionEncodings`, in the client's order of
  // preference; empty when the client offers none.
  std::vector<std::string> position_encodings;
  std::string trace = "off";
  ClientFeatures features;
  // The workspace folders' URIs: `workspaceFolders`, else `rootUri`, else
  // `rootPath` as a file URI; empty when the client opened none.
  std::vector<std::string> workspace_folders;
};

struct DidOpenParams {
  std::string uri;
  std::string text;
  std::optional<std::int64_t> version;  // echoed in publishDiagnostics
};

// One entry of didChange's `contentChanges`: the whole text when `range` is
// absent, otherwise the replacement of that range.
struct ContentChange {
  std::optional<Range> range;
  std::string text;
};

struct DidChangeParams {
  std::string uri;
  std::vector<ContentChange> changes;
  std::optional<std::int64_t> version;
};

// Requests and notifications that name only a document: didClose,
// documentSymbol, formatting and semantic tokens.
struct DocumentParams {
  std::string uri;
};

// Hover, definition and completion.
struct PositionParams {
  std::string uri;
  Position position;
};

struct CodeActionParams {
  std::string uri;
  Range range;
  // The editor's diagnostics for the range, as sent: a quick fix names the
  // one it resolves by echoing it back unchanged.
  Json diagnostics = Json::array();
};

struct ExecuteCommandParams {
  std::string command;
  Json arguments = Json::array();
};

struct SelectionRangeParams {
  std::string uri;
  std::vector<Position> positions;
};

struct SetTraceParams {
  std::string value;  // "off", "messages" or "verbose"
};

Decoded<InitializeParams> decode_initialize(const Json& params);
Decoded<DidOpenParams> decode_did_open(const Json& params);
Decoded<DidChangeParams> decode_did_change(const Json& params);
Decoded<DocumentParams> decode_document(const Json& params);
Decoded<PositionParams> decode_position(const Json& params);
Decoded<CodeActionParams> decode_code_action(const Json& params);
Decoded<ExecuteCommandParams> decode_execute_command(const Json& params);
Decoded<SetTraceParams> decode_set_trace(const Json& params);
Decoded<SelectionRangeParams> decode_selection_range(const Json& params);

// textDocument/references: `context.includeDeclaration`, false when absent.
struct ReferenceParams {
  std::string uri;
  Position position;
  bool include_declaration = false;
};

// `textDocument/semanticTokens/full/delta`: the colouring of `uri` as
// changes to the one sent under `previous_result_id`.
struct SemanticTokensDeltaParams {
  std::string uri;
  std::string previous_result_id;
};

struct RenameParams {
  std::string uri;
  Position position;
  std::string new_name;
};

// workspace/symbol: the query, empty when absent.
struct WorkspaceSymbolParams {
  std::string query;
};

Decoded<ReferenceParams> decode_references(const Json& params);
Decoded<RenameParams> decode_rename(const Json& params);
Decoded<SemanticTokensDeltaParams> decode_semantic_tokens_delta(const Json& params);
Decoded<WorkspaceSymbolParams> decode_workspace_symbol(const Json& params);

// A protocol position component: a JSON integer from 0 to 2^31 - 1 (the
// protocol's `uinteger` range). Fractions, negatives, larger values and
// other kinds are refused rather than rounded or wrapped.
std::optional<std::uint32_t> decode_uinteger(const Json& value);

// workspace/didChangeWorkspaceFolders: the folders' URIs.
struct WorkspaceFoldersChange {
  std::vector<std::string> added;
  std::vector<std::string> removed;
};

Decoded<WorkspaceFoldersChange> decode_workspace_folders_change(const Json& params);

}  // namespace lirn::server
