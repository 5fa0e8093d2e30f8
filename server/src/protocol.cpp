/*
 * Decodes the parameters of the server's incoming messages from JSON into typed structures,
 * returning either the value or an Invalid params error whose text names the offending field path.
 * Every lookup goes through member, which never throws, so malformed input becomes an error value
 * rather than an exception. Required fields such as URIs, texts, positions and ranges fail the
 * decode; optional ones such as versions, capabilities, context flags and diagnostics fall back to
 * a default when absent or of the wrong kind. Larger decoders reuse smaller ones:
 * decode_references and decode_rename start from decode_position.
 */
#include "protocol.hpp"

#include <initializer_list>
#include <limits>

#include "lirn/files/local_files.hpp"

namespace lirn::server {
namespace {

ResponseError invalid(const std::string& what) {
  return ResponseError{jsonrpc::error_code::kInvalidParams, "Invalid params: " + what};
}

// The member `name` of `object`, or null when `object` is not an object or
// lacks it. Never throws, unlike `at`.
const Json* member(const Json& object, const char* name) {
  // Arrays and scalars have no members, so they give null here just as a missing name does.
  if (!object.is_object()) return nullptr;
  const auto it = object.find(name);
  return it == object.end() ? nullptr : &*it;
}

Decoded<std::string> string_member(const Json& object, const char* name, const std::string& where) {
  const Json* value = member(object, name);
  // where is joined straight to name, so it carries its own dot: where "textDocument." and name
  // "uri" read "textDocument.uri must be a string"; top-level fields pass an empty where.
  if (!value || !value->is_string()) return tl::make_unexpected(invalid(where + name + " must be a string"));
  return value->get<std::string>();
}

Decoded<std::string> document_uri(const Json& params) {
  const Json* document = member(params, "textDocument");
  if (!document) return tl::make_unexpected(invalid("textDocument is missing"));
  // A textDocument that is not an object fails here too, since member yields null for it and
  // string_member reports textDocument.uri.
  return string_member(*document, "uri", "textDocument.");
}

Decoded<Position> decode_position_value(const Json* value, const std::string& where) {
  if (!value || !value->is_object()) return tl::make_unexpected(invalid(where + " must be an object"));
  // value(key, Json()) gives a null Json for a missing key, which decode_uinteger refuses, so a
  // missing line and a line of the wrong type give the same error.
  const auto line = decode_uinteger(value->value("line", Json()));
  const auto character = decode_uinteger(value->value("character", Json()));
  if (!line || !character) {
    return tl::make_unexpected(invalid(where + ".line and .character must be integers from 0 to 2147483647"));
  }
  return Position{*line, *character};
}

Decoded<Range> decode_range(const Json* value, const std::string& where) {
  if (!value || !value->is_object()) return tl::make_unexpected(invalid(where + " must be an object"));
  auto start = decode_position_value(member(*value, "start"), where + ".start");
  if (!start) return tl::make_unexpected(start.error());
  auto end = decode_position_value(member(*value, "end"), where + ".end");
  if (!end) return tl::make_unexpected(end.error());
  // A reversed range is refused rather than swapped.
  if (*end < *start) return tl::make_unexpected(invalid(where + " ends before it starts"));
  return Range{*start, *end};
}

Decoded<ContentChange> decode_change(const Json& change) {
  auto text = string_member(change, "text", "contentChanges[].");
  if (!text) return tl::make_unexpected(text.error());
  // The range starts empty; a missing or explicitly null range leaves it so, which is the LSP form
  // of a change that replaces the whole text.
  ContentChange out{std::nullopt, std::move(*text)};
  if (const Json* range = member(change, "range"); range && !range->is_null()) {
    auto decoded = decode_range(range, "contentChanges[].range");
    if (!decoded) return tl::make_unexpected(decoded.error());
    out.range = *decoded;
  }
  return out;
}

// The document's version: an integer when the editor sends one. Anything
// else is left out rather than refused, as it only labels the publish.
std::optional<std::int64_t> document_version(const Json& params) {
  const Json* document = member(params, "textDocument");
  const Json* version = document ? member(*document, "version") : nullptr;
  // A version such as the string "3" or 2.5 gives nothing instead of failing the notification.
  if (!version || !version->is_number_integer()) return std::nullopt;
  return version->get<std::int64_t>();
}

// The boolean at `path` under the client's capabilities; false when absent
// or of another kind.
bool capability(const Json* capabilities, std::initializer_list<const char*> path) {
  const Json* value = capabilities;
  // Each step descends one name, and once a level is missing the rest yield null, so a client
  // without foldingRange gives false for lineFoldingOnly.
  for (const char* name : path) value = value ? member(*value, name) : nullptr;
  return value && value->is_boolean() && value->get<bool>();
}

ClientFeatures client_features(const Json* capabilities) {
  // Aggregate initialisation in field order: lineFoldingOnly fills the first field of
  // ClientFeatures, codeLens refreshSupport the second.
  return ClientFeatures{capability(capabilities, {"textDocument", "foldingRange", "lineFoldingOnly"}),
                        capability(capabilities, {"workspace", "codeLens", "refreshSupport"})};
}

}  // namespace

std::optional<std::uint32_t> decode_uinteger(const Json& value) {
  // The ceiling is the int32 maximum, 2147483647, the bound that the error in
  // decode_position_value names.
  constexpr std::uint64_t kMax = std::numeric_limits<std::int32_t>::max();
  // A non-negative integer may be held as unsigned or signed, so both are tried; floats, strings
  // and null fail both. For example 3000000000 exceeds kMax and -1 fails n >= 0, both giving
  // nothing.
  if (value.is_number_unsigned()) {
    const auto n = value.get<std::uint64_t>();
    if (n <= kMax) return static_cast<std::uint32_t>(n);
  } else if (value.is_number_integer()) {
    const auto n = value.get<std::int64_t>();
    if (n >= 0 && static_cast<std::uint64_t>(n) <= kMax) return static_cast<std::uint32_t>(n);
  }
  return std::nullopt;
}

namespace {

// The `uri` of each WorkspaceFolder in `folders`; other entries are skipped.
std::vector<std::string> folder_uris(const Json* folders) {
  std::vector<std::string> out;
  // A missing or non-array list gives no folders instead of an error.
  if (!folders || !folders->is_array()) return out;
  for (const auto& folder : *folders) {
    if (const Json* uri = member(folder, "uri"); uri && uri->is_string()) out.push_back(uri->get<std::string>());
  }
  return out;
}

// Older clients name one root only, as a URI or (older still) as a path.
std::vector<std::string> workspace_folders(const Json& params) {
  // workspaceFolders wins whenever it is an array, even an empty one, and rootUri is then ignored;
  // a null workspaceFolders falls through to rootUri.
  if (const Json* folders = member(params, "workspaceFolders"); folders && folders->is_array()) {
    return folder_uris(folders);
  }
  if (const Json* root = member(params, "rootUri"); root && root->is_string()) return {root->get<std::string>()};
  // Only an absolute path beginning with '/' is turned into a file URI by file_uri_of; a relative
  // path gives no folder.
  if (const Json* root = member(params, "rootPath"); root && root->is_string() && root->get<std::string>().starts_with('/')) {
    return {file_uri_of(root->get<std::string>())};
  }
  return {};
}

}  // namespace

// Never fails: every field is optional, and absent or mistyped capabilities give the defaults of
// client_features.
Decoded<InitializeParams> decode_initialize(const Json& params) {
  InitializeParams out;
  const Json* capabilities = member(params, "capabilities");
  const Json* general = capabilities ? member(*capabilities, "general") : nullptr;
  // Non-string entries are dropped and the rest keep the client's order of preference.
  if (const Json* encodings = general ? member(*general, "positionEncodings") : nullptr;
      encodings && encodings->is_array()) {
    for (const auto& encoding : *encodings) {
      if (encoding.is_string()) out.position_encodings.push_back(encoding.get<std::string>());
    }
  }
  // trace is kept as any string; its value is not checked here, unlike in decode_set_trace.
  if (const Json* trace = member(params, "trace"); trace && trace->is_string()) out.trace = trace->get<std::string>();
  out.features = client_features(capabilities);
  out.workspace_folders = workspace_folders(params);
  return out;
}

Decoded<DidOpenParams> decode_did_open(const Json& params) {
  const Json* document = member(params, "textDocument");
  if (!document) return tl::make_unexpected(invalid("textDocument is missing"));
  auto uri = string_member(*document, "uri", "textDocument.");
  if (!uri) return tl::make_unexpected(uri.error());
  auto text = string_member(*document, "text", "textDocument.");
  if (!text) return tl::make_unexpected(text.error());
  // uri is decoded before text, so a document lacking both reports the uri.
  return DidOpenParams{std::move(*uri), std::move(*text), document_version(params)};
}

Decoded<DidChangeParams> decode_did_change(const Json& params) {
  auto uri = document_uri(params);
  if (!uri) return tl::make_unexpected(uri.error());
  const Json* changes = member(params, "contentChanges");
  // An empty array passes and gives a change list with nothing in it.
  if (!changes || !changes->is_array()) return tl::make_unexpected(invalid("contentChanges must be an array"));
  DidChangeParams out{std::move(*uri), {}, document_version(params)};
  out.changes.reserve(changes->size());
  for (const auto& change : *changes) {
    auto decoded = decode_change(change);
    // The first bad change fails the whole notification; none of the changes decoded before it are
    // kept.
    if (!decoded) return tl::make_unexpected(decoded.error());
    out.changes.push_back(std::move(*decoded));
  }
  return out;
}

Decoded<DocumentParams> decode_document(const Json& params) {
  auto uri = document_uri(params);
  if (!uri) return tl::make_unexpected(uri.error());
  return DocumentParams{std::move(*uri)};
}

Decoded<PositionParams> decode_position(const Json& params) {
  auto uri = document_uri(params);
  if (!uri) return tl::make_unexpected(uri.error());
  auto position = decode_position_value(member(params, "position"), "position");
  if (!position) return tl::make_unexpected(position.error());
  return PositionParams{std::move(*uri), *position};
}

Decoded<ReferenceParams> decode_references(const Json& params) {
  auto at = decode_position(params);
  if (!at) return tl::make_unexpected(at.error());
  // includeDeclaration stays false when context or the flag is missing or not a boolean.
  ReferenceParams out{std::move(at->uri), at->position, false};
  const Json* context = member(params, "context");
  if (const Json* include = context ? member(*context, "includeDeclaration") : nullptr; include && include->is_boolean()) {
    out.include_declaration = include->get<bool>();
  }
  return out;
}

Decoded<SemanticTokensDeltaParams> decode_semantic_tokens_delta(const Json& params) {
  auto uri = document_uri(params);
  if (!uri) return tl::make_unexpected(uri.error());
  // previousResultId is required, and with an empty where the error reads "previousResultId must
  // be a string".
  auto previous = string_member(params, "previousResultId", "");
  if (!previous) return tl::make_unexpected(previous.error());
  return SemanticTokensDeltaParams{std::move(*uri), std::move(*previous)};
}

Decoded<RenameParams> decode_rename(const Json& params) {
  auto at = decode_position(params);
  if (!at) return tl::make_unexpected(at.error());
  auto new_name = string_member(params, "newName", "");
  if (!new_name) return tl::make_unexpected(new_name.error());
  return RenameParams{std::move(at->uri), at->position, std::move(*new_name)};
}

Decoded<WorkspaceSymbolParams> decode_workspace_symbol(const Json& params) {
  // Never fails: a missing or non-string query becomes the empty query.
  const Json* query = params.is_object() ? member(params, "query") : nullptr;
  return WorkspaceSymbolParams{query && query->is_string() ? query->get<std::string>() : std::string()};
}

Decoded<CodeActionParams> decode_code_action(const Json& params) {
  auto uri = document_uri(params);
  if (!uri) return tl::make_unexpected(uri.error());
  auto range = decode_range(member(params, "range"), "range");
  if (!range) return tl::make_unexpected(range.error());
  // diagnostics are kept as raw JSON, an empty array by default, for the code action handler to
  // read.
  CodeActionParams out{std::move(*uri), *range, Json::array()};
  const Json* context = member(params, "context");
  if (const Json* diagnostics = context ? member(*context, "diagnostics") : nullptr;
      diagnostics && diagnostics->is_array()) {
    out.diagnostics = *diagnostics;
  }
  return out;
}

Decoded<ExecuteCommandParams> decode_execute_command(const Json& params) {
  auto command = string_member(params, "command", "");
  if (!command) return tl::make_unexpected(command.error());
  ExecuteCommandParams out{std::move(*command), Json::array()};
  // arguments likewise stay raw JSON; a missing or non-array value gives an empty list.
  if (const Json* arguments = member(params, "arguments"); arguments && arguments->is_array()) {
    out.arguments = *arguments;
  }
  return out;
}

Decoded<SetTraceParams> decode_set_trace(const Json& params) {
  auto value = string_member(params, "value", "");
  if (!value) return tl::make_unexpected(value.error());
  // Only the three trace values pass; anything else is Invalid params, which for this notification
  // is logged and dropped.
  if (*value != "off" && *value != "messages" && *value != "verbose") {
    return tl::make_unexpected(invalid("value must be off, messages or verbose"));
  }
  return SetTraceParams{std::move(*value)};
}

Decoded<SelectionRangeParams> decode_selection_range(const Json& params) {
  auto uri = document_uri(params);
  if (!uri) return tl::make_unexpected(uri.error());
  const Json* positions = member(params, "positions");
  if (!positions || !positions->is_array()) return tl::make_unexpected(invalid("positions must be an array"));
  SelectionRangeParams out{std::move(*uri), {}};
  out.positions.reserve(positions->size());
  for (const auto& position : *positions) {
    // Each element is decoded like a single position, labelled "positions[]" in the error; one bad
    // entry fails the whole request.
    auto decoded = decode_position_value(&position, "positions[]");
    if (!decoded) return tl::make_unexpected(decoded.error());
    out.positions.push_back(*decoded);
  }
  return out;
}

Decoded<WorkspaceFoldersChange> decode_workspace_folders_change(const Json& params) {
  const Json* event = member(params, "event");
  if (!event || !event->is_object()) return tl::make_unexpected(invalid("event is missing"));
  // event must be an object, but added and removed may each be missing, giving empty lists.
  return WorkspaceFoldersChange{folder_uris(member(*event, "added")), folder_uris(member(*event, "removed"))};
}

}  // namespace lirn::server
