// Editor-neutral records shared by the editor features: positions, ranges,
// diagnostics and text edits. They mirror the Language Server Protocol's
// records but know nothing of JSON; the server converts them. What a
// position's `character` counts (characters or bytes) is fixed per feature.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace lirn {

struct Position {
  std::uint32_t line = 0;
  std::uint32_t character = 0;
  friend bool operator==(const Position&, const Position&) = default;
  friend auto operator<=>(const Position&, const Position&) = default;
};

struct Range {
  Position start;
  Position end;
  friend bool operator==(const Range&, const Range&) = default;
};

enum class DiagnosticSeverity { Error = 1, Warning = 2, Information = 3, Hint = 4 };

struct Diagnostic {
  Range range;
  DiagnosticSeverity severity = DiagnosticSeverity::Error;
  std::string source;  // "lirn" or "cedar"
  std::string message;
  std::optional<std::string> code;
  std::optional<nlohmann::json> data;
};

struct TextEdit {
  Range range;
  std::string new_text;
  friend bool operator==(const TextEdit&, const TextEdit&) = default;
};

}  // namespace lirn
