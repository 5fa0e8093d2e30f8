// Hover over the current text's analysis: Lirn's rules, fields, types and
// keywords; Cedar's words, and in a policy the declarations of the Cedar
// schemas beside it.
#include "lirn/ide/hover.hpp"

#include <algorithm>

#include "handlers/handlers.hpp"
#include "lirn/ide/cedar_hover.hpp"
#include "lirn/ide/document_kind.hpp"
#include "local_files.hpp"
#include "protocol_json.hpp"

namespace lirn::server {
namespace {

// Bounds on the schemas read from disk for a Cedar policy's hover.
constexpr std::size_t kMaxSchemaFiles = 8;
constexpr std::size_t kMaxSchemaBytes = std::size_t{1} << 20;
constexpr std::size_t kMaxFolderEntries = 1000;

std::string_view folder_of(std::string_view uri) { return uri.substr(0, uri.rfind('/') + 1); }

struct SchemaTexts {
  std::vector<std::shared_ptr<const std::string>> owned;
  std::vector<CedarSchemaSource> sources;

  void add(std::string name, std::shared_ptr<const std::string> text) {
    sources.push_back({std::move(name), *text});
    owned.push_back(std::move(text));
  }
};

// The `.cedarschema` files of the policy's folder: open documents first
// (their text may be newer than the file), then the files on disk.
SchemaTexts folder_schemas(LirnLanguageServer& server, const std::string& uri) {
  SchemaTexts out;
  std::vector<std::string> taken;
  for (const auto& open : server.documents().uris()) {
    if (document_kind(open) != DocumentKind::CedarSchema || folder_of(open) != folder_of(uri)) continue;
    if (auto text = server.documents().snapshot(open)) {
      const auto name = local_path(open);
      taken.push_back(name ? name->filename().string() : open.substr(open.rfind('/') + 1));
      out.add(taken.back(), std::move(text));
    }
  }
  const auto policy = local_path(uri);
  if (!policy) return out;
  std::size_t read = 0;
  for (const auto& entry : list_folder(policy->parent_path(), kMaxFolderEntries)) {
    if (entry.directory || !entry.name.ends_with(".cedarschema")) continue;
    if (std::find(taken.begin(), taken.end(), entry.name) != taken.end()) continue;
    if (read++ == kMaxSchemaFiles) break;
    if (auto text = read_small_file(policy->parent_path() / entry.name, kMaxSchemaBytes)) {
      out.add(entry.name, std::make_shared<const std::string>(std::move(*text)));
    }
  }
  return out;
}

Json hover_json(const std::string& markdown, const Range& range) {
  return Json{{"contents", {{"kind", "markdown"}, {"value", markdown}}}, {"range", to_json(range)}};
}

}  // namespace

Reply handle_hover(LirnLanguageServer& server, const PositionParams& params) {
  const auto analysed = server.analysis(params.uri);
  if (!analysed) return Json();
  const ClientPositions& positions = analysed->positions;
  const DocumentAnalysis& analysis = *analysed->analysis;
  const DocumentKind kind = document_kind(params.uri);
  if (kind == DocumentKind::Lirn) {
    const auto found = lirn_hover_at(analysis, positions.client_offset(params.position));
    if (!found) return Json();
    return hover_json(found->markdown, {positions.offset_to_client(found->begin), positions.offset_to_client(found->end)});
  }
  const SchemaTexts schemas = kind == DocumentKind::CedarPolicy ? folder_schemas(server, params.uri) : SchemaTexts{};
  const auto found = cedar_hover_at(kind, analysis.text(), positions.from_client(params.position), schemas.sources);
  if (!found) return Json();
  return hover_json(found->markdown, positions.to_client(found->range));
}

}  // namespace lirn::server
