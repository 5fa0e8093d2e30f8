/*
 * Asks document_kind for a URI's kind and compares it with the two Cedar kinds.
 */
#include "file_kind.hpp"

#include "lirn/ide/document_diagnostics.hpp"

namespace lirn::server {

bool is_cedarschema_uri(std::string_view uri) {
  return document_kind(uri) == DocumentKind::CedarSchema;
}

bool is_cedar_uri(std::string_view uri) { return document_kind(uri) == DocumentKind::CedarPolicy; }

}  // namespace lirn::server
