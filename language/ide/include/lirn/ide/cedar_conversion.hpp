// The conversion of a Cedar policy file into a new Lirn file: the text, the
// code action that offers it, the command's messages and the new file's
// name. Pure functions, thread-safe.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <tl/expected.hpp>

namespace lirn {

// The Lirn source text of a Cedar policy file, or the message to show:
// "Failed to convert: " followed by the conversion error's display text.
tl::expected<std::string, std::string> convert_cedar_to_lirn(std::string_view text);

// ---- conversion code action and command ------------------------------------

inline constexpr std::string_view kConvertCedarCommand = "lirn.convertCedarToLirn";

// An action that runs a command when chosen (no edit of its own).
struct CommandCodeAction {
  std::string title;
  std::string kind;
  std::string command_title;
  std::string command;
  std::vector<std::string> arguments;
  bool is_preferred = false;
  friend bool operator==(const CommandCodeAction&, const CommandCodeAction&) = default;
};

// "Convert to Lirn" for a Cedar policy file URI (one ending in ".cedar");
// nothing for any other URI, schema files included.
std::vector<CommandCodeAction> cedar_code_actions(std::string_view uri);

// Messages the conversion command shows.
inline constexpr std::string_view kInvalidUriMessage = "Invalid URI";
inline constexpr std::string_view kDocumentNotFoundMessage = "Document not found";
inline constexpr std::string_view kNotCedarPolicyMessage = "Not a Cedar policy file";

// The name of the Lirn file converted from a Cedar policy file, which goes
// beside it: "NAME.cedar" -> "NAME-converted.lirn". Takes a file name only
// (no folder), so a folder or host whose name holds ".cedar" can never be
// changed. None for a name that does not end in ".cedar" (case-sensitive,
// as for the file kind), so the source is never its own target.
std::optional<std::string> converted_file_name(std::string_view file_name);

// "Converted to {path}", with the target URL's (percent-encoded) path.
std::string conversion_done_message(std::string_view target_path);

}  // namespace lirn
