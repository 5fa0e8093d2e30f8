// Hover for Cedar policy and schema files: Cedar's own words (keywords, the
// request variables, extension functions and methods, schema types), entity
// and action references in policies, and, in a schema, the declaration of
// an entity type, common type or action named under the cursor. Pure
// function over the text, thread-safe.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <tree_sitter/api.h>

#include "lirn/ide/document_kind.hpp"
#include "lirn/ide/types.hpp"

namespace lirn {

struct CedarHover {
  std::string markdown;
  Range range;  // lines end at "\n", columns count bytes
};

// The word under (or just before) `position` and what it means in a file of
// `kind` (CedarPolicy or CedarSchema; none for Lirn). `position.character`
// counts bytes. Nothing for a word with no meaning of its own, such as an
// attribute name.
std::optional<CedarHover> cedar_hover_at(DocumentKind kind, std::string_view text, Position position);

// A Cedar schema of the policy's workspace, by the name the hover shows.
struct CedarSchemaSource {
  std::string name;
  std::string_view text;
};

// The same, and in a policy an entity type or action that one of `schemas`
// declares also shows that declaration. `tree`, when the caller holds the
// schema's tree already, is read instead of parsing the text again (a large
// schema's parse is tens of megabytes).
std::optional<CedarHover> cedar_hover_at(DocumentKind kind, std::string_view text, Position position,
                                         const std::vector<CedarSchemaSource>& schemas,
                                         const TSTree* tree = nullptr);

}  // namespace lirn
