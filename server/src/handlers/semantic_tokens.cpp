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

// The tokens placed in the editor's unit: the analysis's own when the
// editor counts as the server does.
SharedTokens for_client(const SharedTokens& tokens, const ClientPositions& positions) {
  if (positions.counts_alike()) return tokens;
  auto client = std::make_shared<std::vector<SemanticToken>>();
  client->reserve(tokens->size());
  for (const auto& token : *tokens) client->push_back(to_client(token, positions));
  return client;
}

std::size_t decimal_digits(std::uint32_t number) {
  std::size_t digits = 1;
  for (; number >= 10; number /= 10) ++digits;
  return digits;
}

// Numbers written straight as text: a large file has hundreds of thousands
// of them, each of which would otherwise be a JSON value of its own.
void append_numbers(std::string& out, const std::vector<std::uint32_t>& numbers) {
  out += '[';
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    if (i != 0) out += ',';
    append_number(out, numbers[i]);
  }
  out += ']';
}

// The current colouring of a document, remembered as the last one sent.
struct Colouring {
  SharedTokens tokens;
  std::string result_id;
};

std::optional<Colouring> colour(LirnLanguageServer& server, const std::string& uri) {
  if (document_kind(uri) == DocumentKind::CedarSchema) return std::nullopt;
  const auto analysed = server.analysis(uri);
  if (!analysed) return std::nullopt;
  auto tokens = for_client(analysed->analysis->shared_semantic_tokens(), analysed->positions);
  std::string id = server.semantic_token_results().remember(uri, tokens);
  return Colouring{std::move(tokens), std::move(id)};
}

// The data array written token by token, counted first so that a result of
// megabytes is allocated once at its size.
void append_data(jsonrpc::RawJsonText& out, const std::vector<SemanticToken>& tokens) {
  std::size_t size = 2 + (tokens.empty() ? 0 : tokens.size() * 5 - 1);
  for (std::size_t k = 0; k < tokens.size(); ++k) {
    for (const std::uint32_t number : encoded_token(tokens[k], k == 0 ? SemanticToken{} : tokens[k - 1])) {
      size += decimal_digits(number);
    }
  }
  out.reserve(out.size() + size + 1);
  out += '[';
  for (std::size_t k = 0; k < tokens.size(); ++k) {
    for (const std::uint32_t number : encoded_token(tokens[k], k == 0 ? SemanticToken{} : tokens[k - 1])) {
      append_number(out, number);
      out += ',';
    }
  }
  if (!tokens.empty()) out.pop_back();
  out += ']';
}

Json full_result(const Colouring& colouring) {
  jsonrpc::RawJsonText out;
  out += "{\"resultId\":";
  append_string(out, colouring.result_id);
  out += ",\"data\":";
  append_data(out, *colouring.tokens);
  out += '}';
  return std::move(out).take();
}

}  // namespace

Reply handle_semantic_tokens(LirnLanguageServer& server, const DocumentParams& params) {
  const auto colouring = colour(server, params.uri);
  if (!colouring) return Json();
  return full_result(*colouring);
}

// Changes to the colouring sent under the given id; the whole colouring when
// that is not the one kept (another was sent since, or the server restarted).
Reply handle_semantic_tokens_delta(LirnLanguageServer& server, const SemanticTokensDeltaParams& params) {
  const auto before = server.semantic_token_results().sent(params.uri, params.previous_result_id);
  const auto colouring = colour(server, params.uri);
  if (!colouring) return Json();
  if (!before) return full_result(*colouring);
  const TokenDataEdit edit = colouring_edit(*before, *colouring->tokens);
  std::string out = "{\"resultId\":";
  append_string(out, colouring->result_id);
  out += ",\"edits\":[";
  if (edit.delete_count != 0 || !edit.data.empty()) {
    out += "{\"start\":";
    append_number(out, static_cast<std::uint32_t>(edit.start));
    out += ",\"deleteCount\":";
    append_number(out, static_cast<std::uint32_t>(edit.delete_count));
    out += ",\"data\":";
    append_numbers(out, edit.data);
    out += '}';
  }
  out += "]}";
  return jsonrpc::raw_json(out);
}

}  // namespace lirn::server
