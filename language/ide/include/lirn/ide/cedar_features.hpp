// Editor features of Cedar policy files (`.cedar`) and Cedar schema files
// (`.cedarschema`): diagnostics, outlines, colouring and the conversion to a
// new Lirn file. Editor-neutral: every function takes the whole document text,
// keeps no state, never fails and returns fresh values; the server picks the
// function by file kind and turns the result into protocol messages.
// Thread-safe.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <tl/expected.hpp>

#include "lirn/ide/semantic_tokens.hpp"
#include "lirn/ide/types.hpp"

namespace lirn {

// Policy file, hand-written front end: the Cedar parser's first error
// (Error, from its line and character column to eleven columns further), else
// the conversion's error as a Warning on the first line ("Lirn import: ..."),
// else nothing. Source "cedar".
std::vector<Diagnostic> cedar_parse_diagnostics(std::string_view text);

// Policy file, generated grammar: every syntax error of the grammar parse,
// except unexpected-token errors that cover only comments and white space.
// Source "lirn"; characters count Unicode scalar values.
std::vector<Diagnostic> cedar_ts_parse_diagnostics(std::string_view text);

// Schema file: as cedar_ts_parse_diagnostics, with the schema grammar.
std::vector<Diagnostic> cedarschema_parse_diagnostics(std::string_view text);

// Policy file outline: one Function symbol per policy, named by its first
// `@id` annotation or "policy_{n}", placed on the line of its effect keyword.
// Empty when the file does not parse. Columns count bytes.
std::vector<DocumentSymbol> cedar_document_symbols(std::string_view text);

// Schema file outline: namespaces with their declarations as children,
// entities, actions and type aliases. Empty when the schema has a syntax
// error. Columns count bytes.
std::vector<DocumentSymbol> cedarschema_document_symbols(std::string_view text);

// Policy file colouring by a byte scan that needs no parser; starts and
// lengths count bytes.
std::vector<SemanticToken> cedar_semantic_tokens(std::string_view text);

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
