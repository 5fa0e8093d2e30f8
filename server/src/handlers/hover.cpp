// Hover over the current text's analysis: Lirn's rules, fields, types and
// keywords; Cedar's words, and in a policy the declarations of the Cedar
// schemas of its workspace folder.
#include "lirn/ide/hover.hpp"

#include <algorithm>

#include "handlers/handlers.hpp"
#include "lirn/ide/cedar_hover.hpp"
#include "lirn/ide/document_kind.hpp"
#include "lirn/files/local_files.hpp"
#include "lirn/files/workspace_walk.hpp"
#include "protocol_json.hpp"

namespace lirn::server {
namespace {

// Bounds on the schemas read from disk for a Cedar policy's hover: the walk
// of its workspace folder, and each file read.
constexpr WalkBounds kSchemaWalk{.max_depth = 6, .max_entries = 4000, .max_files = 16};
constexpr std::size_t kMaxSchemaBytes = std::size_t{1} << 20;

std::string_view folder_of(std::string_view uri) { return uri.substr(0, uri.rfind('/') + 1); }

struct SchemaTexts {
  std::vector<std::shared_ptr<const std::string>> owned;
  std::vector<CedarSchemaSource> sources;

  void add(std::string name, std::shared_ptr<const std::string> text) {
    sources.push_back({std::move(name), *text});
    owned.push_back(std::move(text));
  }
};

// Where a policy's schemas are looked for: the workspace folder that holds
// it, or else its own folder alone.
struct SchemaPlace {
  std::filesystem::path root;
  WalkBounds bounds;
};

SchemaPlace schema_place(LirnLanguageServer& server, const std::filesystem::path& policy) {
  if (auto folder = server.workspace_folders().folder_of(policy)) return SchemaPlace{*folder, kSchemaWalk};
  WalkBounds own_folder = kSchemaWalk;
  own_folder.max_depth = 0;
  return SchemaPlace{policy.parent_path(), own_folder};
}

// Whether the open schema `open` is one the policy sees: within its place,
// or, for a policy that is no local file, in the same folder of URIs.
bool seen_from(const std::optional<SchemaPlace>& place, const std::string& policy_uri, const std::string& open,
               const std::optional<std::filesystem::path>& path) {
  if (!place) return folder_of(open) == folder_of(policy_uri);
  if (!path) return false;
  return place->bounds.max_depth > 0 ? is_within(*path, place->root) : path->parent_path() == place->root;
}

// The `.cedarschema` files where the policy's schemas are looked for (see
// schema_place), named by their path from there: open documents first
// (their text may be newer than the file), then the files on disk.
SchemaTexts workspace_schemas(LirnLanguageServer& server, const std::string& uri) {
  SchemaTexts out;
  const auto policy = local_path(uri);
  const auto place =
      policy ? std::optional<SchemaPlace>(schema_place(server, policy->lexically_normal())) : std::nullopt;
  std::vector<std::filesystem::path> taken;
  for (const auto& open : server.documents().uris()) {
    if (document_kind(open) != DocumentKind::CedarSchema) continue;
    auto path = local_path(open);
    if (path) path = path->lexically_normal();
    if (!seen_from(place, uri, open, path)) continue;
    if (auto text = server.documents().snapshot(open)) {
      if (path) taken.push_back(*path);
      out.add(path && place ? path->lexically_relative(place->root).generic_string() : open.substr(open.rfind('/') + 1),
              std::move(text));
    }
  }
  if (!place) return out;
  for (const auto& file : find_files(place->root, ".cedarschema", place->bounds)) {
    if (std::find(taken.begin(), taken.end(), file) != taken.end()) continue;
    if (auto text = read_bounded_file(file, kMaxSchemaBytes)) {
      out.add(file.lexically_relative(place->root).generic_string(),
              std::make_shared<const std::string>(std::move(*text)));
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
  const SchemaTexts schemas = kind == DocumentKind::CedarPolicy ? workspace_schemas(server, params.uri) : SchemaTexts{};
  const auto found = cedar_hover_at(kind, analysis.text(), positions.from_client(params.position), schemas.sources,
                                    kind == DocumentKind::CedarSchema ? analysis.syntax_tree() : nullptr);
  if (!found) return Json();
  return hover_json(found->markdown, positions.to_client(found->range));
}

}  // namespace lirn::server
