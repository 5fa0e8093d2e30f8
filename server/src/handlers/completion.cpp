// Completion: the context at the cursor in the current text, the
// declarations of the latest finished analysis. Never waits for the current
// text's analysis when an older one is there: the declarations offered
// (types, fields, actions, rule names) rarely change between keystrokes,
// and an answer one keystroke behind beats a late one.
#include "lirn/ide/completion.hpp"

#include <optional>

#include "handlers/handlers.hpp"
#include "lirn/ide/document_kind.hpp"
#include "lirn/ide/keywords.hpp"
#include "lirn/files/local_files.hpp"
#include "protocol_json.hpp"

namespace lirn::server {
namespace {

// An import folder with more entries than this is shown in part.
constexpr std::size_t kMaxListedEntries = 1000;

// The keyword list as it stands, for a request with nothing to read.
Json plain_keywords() {
  Json items = Json::array();
  for (const auto& item : keyword_completions()) {
    Json json{{"label", item.label}, {"kind", static_cast<int>(item.kind)}, {"detail", item.detail}};
    if (item.insert_text) {
      json["insertText"] = *item.insert_text;
      json["insertTextFormat"] = 2;  // snippet
    }
    items.push_back(std::move(json));
  }
  return items;
}

Json item_json(const CompletionEntry& entry, const Json& range) {
  Json json{{"label", entry.label}, {"kind", static_cast<int>(entry.kind)}};
  if (!entry.detail.empty()) json["detail"] = entry.detail;
  if (!entry.documentation.empty()) json["documentation"] = {{"kind", "markdown"}, {"value", entry.documentation}};
  json["textEdit"] = {{"range", range}, {"newText", entry.insert_text.empty() ? entry.label : entry.insert_text}};
  if (entry.snippet) json["insertTextFormat"] = 2;
  return json;
}

// The `.lirn` files and folders of the import's folder, relative to the
// document; the document itself is left out (a file importing itself is a
// cycle).
std::vector<CompletionEntry> import_items(const std::string& uri, const std::string& typed_folder) {
  const auto document = local_path(uri);
  if (!document) return {};
  const auto folder = document->parent_path() / typed_folder;
  std::vector<FolderEntry> entries;
  for (auto& listed : list_folder(folder, kMaxListedEntries)) {
    if (typed_folder.empty() && listed.name == document->filename().string()) continue;
    entries.push_back({std::move(listed.name), listed.directory});
  }
  return import_completions(entries);
}

}  // namespace

Reply handle_completion(LirnLanguageServer& server, const Json& raw) {
  const auto params = decode_position(raw);
  if (!params || document_kind(params->uri) != DocumentKind::Lirn) return plain_keywords();
  const auto text = server.documents().snapshot(params->uri);
  if (!text) return plain_keywords();
  // Completion never waits for a keystroke's analysis: the declarations
  // come from the current text's analysis when it is there, else from the
  // latest published one; only before the first is one waited for.
  auto analysed = server.documents().ready_analysis(params->uri);
  auto catalogue = analysed ? analysed->analysis->shared_completion_catalogue()
                            : server.documents().latest_catalogue(params->uri);
  if (!catalogue && (analysed = server.analysis(params->uri))) {
    catalogue = analysed->analysis->shared_completion_catalogue();
  }
  std::optional<ClientPositions> own;
  const bool current = analysed && analysed->analysis->shared_text() == text;
  const ClientPositions& positions = current ? analysed->positions : own.emplace(server.positions(*text));

  const std::size_t offset = positions.client_offset(params->position);
  Completions found = complete_at(*text, offset, catalogue.get());
  if (found.import_folder) found.items = import_items(params->uri, *found.import_folder);
  const Json range{{"start", to_json(positions.offset_to_client(found.replace_begin))},
                   {"end", to_json(positions.offset_to_client(found.replace_end))}};
  Json items = Json::array();
  for (const auto& entry : found.items) items.push_back(item_json(entry, range));
  return items;
}

}  // namespace lirn::server
