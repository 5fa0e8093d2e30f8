// Semantic tokens: the Lirn lexer's tokens, or the Cedar policy scan, from
// the analysis. Cedar schema files are not coloured.
#include "lirn/ide/semantic_tokens.hpp"

#include "handlers/handlers.hpp"
#include "json_text.hpp"
#include "protocol_json.hpp"

namespace lirn::server {
namespace {

// A token's start and length in the editor's unit. Tokens never span lines,
// so start and end stay on one line of the editor's too.
SemanticToken to_client(const SemanticToken& token, const ClientPositions& positions) {
  const Position start = positions.to_client(Position{token.line, token.start});
  const Position end = positions.to_client(Position{token.line, token.start + token.length});
  const std::uint32_t length = end.line == start.line ? end.character - start.character : 0;
  return SemanticToken{token.token_type, start.line, start.character, length};
}

// The protocol's data array, of the tokens placed in the editor's unit.
TokenData encode_for_client(const std::vector<SemanticToken>& tokens, const ClientPositions& positions) {
  if (positions.counts_alike()) return encode_semantic_tokens(tokens);
  std::vector<SemanticToken> client;
  client.reserve(tokens.size());
  for (const auto& token : tokens) client.push_back(to_client(token, positions));
  return encode_semantic_tokens(client);
}

// Numbers written straight as text: a large file has hundreds of thousands
// of them, each of which would otherwise be a JSON value of its own.
void append_numbers(std::string& out, TokenData::const_iterator begin, TokenData::const_iterator end) {
  out += '[';
  for (auto it = begin; it != end; ++it) {
    if (it != begin) out += ',';
    append_number(out, *it);
  }
  out += ']';
}

// The current colouring of a document, remembered as the last one sent.
struct Colouring {
  std::shared_ptr<const TokenData> data;
  std::string result_id;
};

std::optional<Colouring> colour(LirnLanguageServer& server, const std::string& uri) {
  if (document_kind(uri) == DocumentKind::CedarSchema) return std::nullopt;
  const auto analysed = server.analysis(uri);
  if (!analysed) return std::nullopt;
  auto data = std::make_shared<const TokenData>(encode_for_client(analysed->analysis->semantic_tokens(), analysed->positions));
  std::string id = server.semantic_token_results().remember(uri, data);
  return Colouring{std::move(data), std::move(id)};
}

std::string full_result(const Colouring& colouring) {
  std::string out = "{\"resultId\":";
  append_string(out, colouring.result_id);
  out += ",\"data\":";
  out.reserve(out.size() + colouring.data->size() * 4 + 2);
  append_numbers(out, colouring.data->begin(), colouring.data->end());
  return out + '}';
}

}  // namespace

Reply handle_semantic_tokens(LirnLanguageServer& server, const DocumentParams& params) {
  const auto colouring = colour(server, params.uri);
  if (!colouring) return Json();
  return jsonrpc::raw_json(full_result(*colouring));
}

// Changes to the colouring sent under the given id; the whole colouring when
// that is not the one kept (another was sent since, or the server restarted).
Reply handle_semantic_tokens_delta(LirnLanguageServer& server, const SemanticTokensDeltaParams& params) {
  const auto before = server.semantic_token_results().sent(params.uri, params.previous_result_id);
  const auto colouring = colour(server, params.uri);
  if (!colouring) return Json();
  if (!before) return jsonrpc::raw_json(full_result(*colouring));
  const TokenDataEdit edit = token_data_edit(*before, *colouring->data);
  std::string out = "{\"resultId\":";
  append_string(out, colouring->result_id);
  out += ",\"edits\":[";
  if (edit.delete_count != 0 || !edit.data.empty()) {
    out += "{\"start\":";
    append_number(out, static_cast<std::uint32_t>(edit.start));
    out += ",\"deleteCount\":";
    append_number(out, static_cast<std::uint32_t>(edit.delete_count));
    out += ",\"data\":";
    append_numbers(out, edit.data.begin(), edit.data.end());
    out += '}';
  }
  out += "]}";
  return jsonrpc::raw_json(out);
}

}  // namespace lirn::server
