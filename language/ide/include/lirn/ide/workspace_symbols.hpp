// workspace/symbol for Lirn files: the rules, tests and types of the open
// documents and of the files they import, filtered by the editor's query.
// Pure function over analyses, thread-safe.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "lirn/ide/document_analysis.hpp"
#include "lirn/ide/types.hpp"

namespace lirn {

struct WorkspaceSymbol {
  std::string name;
  SymbolKind kind = SymbolKind::Function;
  std::string uri;
  std::shared_ptr<const std::string> text;
  std::size_t start = 0;  // the name's bytes
  std::size_t end = 0;
  std::string container;  // the file's name, shown beside the symbol
};

// At most this many symbols are answered: a query of one letter over a
// large workspace would otherwise send megabytes the editor filters anyway.
inline constexpr std::size_t kMaxWorkspaceSymbols = 2000;

// The symbols whose name holds the query's characters in order, ignoring
// case (an empty query holds every name); each file once, in the order of
// `open` and then their imports.
std::vector<WorkspaceSymbol> workspace_symbols(const std::vector<std::shared_ptr<const DocumentAnalysis>>& open,
                                               std::string_view query);

}  // namespace lirn
