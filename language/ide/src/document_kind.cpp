/*
 * Maps a path or URI to a document kind by its file suffix, treating any unknown suffix as Lirn.
 */
#include "lirn/ide/document_kind.hpp"

namespace lirn {

std::string_view document_suffix(DocumentKind kind) {
  switch (kind) {
    case DocumentKind::Lirn: return ".lirn";
    case DocumentKind::CedarPolicy: return ".cedar";
    case DocumentKind::CedarSchema: return ".cedarschema";
  }
  return "";
}

// The first suffix the path ends with picks the kind, e.g. "a/b.cedarschema" gives CedarSchema; a
// path matching none gives nullopt.
std::optional<DocumentKind> named_document_kind(std::string_view uri_or_path) {
  for (const auto kind : {DocumentKind::Lirn, DocumentKind::CedarPolicy, DocumentKind::CedarSchema}) {
    if (uri_or_path.ends_with(document_suffix(kind))) return kind;
  }
  return std::nullopt;
}

DocumentKind document_kind(std::string_view uri_or_path) {
  return named_document_kind(uri_or_path).value_or(DocumentKind::Lirn);
}

// Unlike document_kind, an unknown suffix does not count as Lirn here.
bool runs_inline_tests(std::string_view uri_or_path) {
  return named_document_kind(uri_or_path) == DocumentKind::Lirn;
}

}  // namespace lirn
