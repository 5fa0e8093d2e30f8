// The kind of a document, decided from its URI text alone (the editor's
// languageId is never consulted), by the same rule the command-line tool
// uses. Pure functions, thread-safe.
#pragma once

#include <string_view>

namespace lirn::server {

// Case-sensitive suffix tests on the whole URI text, query and fragment
// included.
bool is_cedarschema_uri(std::string_view uri);
bool is_cedar_uri(std::string_view uri);

}  // namespace lirn::server
