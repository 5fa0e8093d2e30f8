// Outline of Cedar policy files.
// Editor-neutral: takes the whole document text, keeps no state, never
// fails and returns fresh values. Thread-safe.
#pragma once

#include <string_view>
#include <vector>

#include "lirn/ide/types.hpp"

namespace lirn {

// Policy file outline: one Function symbol per policy, named by its first
// `@id` annotation or "policy_{n}", covering the whole policy and selecting
// the id's text or else the effect keyword. Empty when the file does not
// parse. Lines end at "\n"; columns count bytes.
std::vector<DocumentSymbol> cedar_document_symbols(std::string_view text);

}  // namespace lirn
