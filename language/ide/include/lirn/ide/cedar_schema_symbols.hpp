// Outline of Cedar schema files.
// Editor-neutral: takes the whole document text, keeps no state, never
// fails and returns fresh values. Thread-safe.
#pragma once

#include <string_view>
#include <vector>

#include "lirn/ide/types.hpp"

namespace lirn {

// Schema file outline: namespaces with their declarations as children,
// entities, actions and type aliases. Empty when the schema has a syntax
// error. Columns count bytes.
std::vector<DocumentSymbol> cedarschema_document_symbols(std::string_view text);

}  // namespace lirn
