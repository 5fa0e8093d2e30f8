// Editor-neutral records shared by the editor features: diagnostics, outline
// entries and text edits. They mirror the Language Server Protocol's
// records but know nothing of JSON; the server converts them. Lines are
// split at "\n" and a position's `character` counts bytes within its line;
// the server converts to the editor's unit.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "lirn/text/position.hpp"

namespace lirn {

enum class DiagnosticSeverity { Error = 1, Warning = 2, Information = 3, Hint = 4 };

struct Diagnostic {
  Range range;
  DiagnosticSeverity severity = DiagnosticSeverity::Error;
  std::string source;  // "lirn" or "cedar"
  std::string message;
  std::optional<std::string> code;
  std::optional<nlohmann::json> data;
};

// LSP `SymbolKind` numbers used by the outlines.
enum class SymbolKind : std::uint32_t {
  Module = 2,
  Namespace = 3,
  Class = 5,
  Method = 6,
  Enum = 10,
  Interface = 11,
  Function = 12,
  Constant = 14,
  Struct = 23,
  Event = 24,
  TypeParameter = 26,
};

// One entry of a hierarchical document outline. `children` is absent where
// the outline says so and may be present but empty elsewhere.
struct DocumentSymbol {
  std::string name;
  std::optional<std::string> detail;
  SymbolKind kind = SymbolKind::Function;
  Range range;
  Range selection_range;
  std::optional<std::vector<DocumentSymbol>> children;
  friend bool operator==(const DocumentSymbol&, const DocumentSymbol&) = default;
};

struct TextEdit {
  Range range;
  std::string new_text;
  friend bool operator==(const TextEdit&, const TextEdit&) = default;
};

}  // namespace lirn
