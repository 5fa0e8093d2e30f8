// Conversions from the editor-neutral records of the language library to
// the JSON shapes of the Language Server Protocol. Pure functions.
#pragma once

#include <vector>

#include "jsonrpc/json_body.hpp"
#include "lirn/ide/types.hpp"

namespace lirn::server {

using jsonrpc::Json;

Json to_json(const Position& position);
Json to_json(const Range& range);
Json to_json(const Diagnostic& diagnostic);
Json to_json(const TextEdit& edit);
Json to_json(const DocumentSymbol& symbol);
Json to_json(const std::vector<Diagnostic>& diagnostics);

}  // namespace lirn::server
