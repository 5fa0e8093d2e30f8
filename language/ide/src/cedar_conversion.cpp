// The conversion of a Cedar policy file, its code action and the pure part of
// the conversion command.
#include <string>
#include <string_view>
#include <vector>

#include "lirn/cedar/import.hpp"
#include "lirn/ide/cedar_conversion.hpp"
#include "lirn/ide/document_kind.hpp"

namespace lirn {

// The importer's error is turned into one sentence with a fixed prefix, so the caller can show it
// to the user as it stands.
tl::expected<std::string, std::string> convert_cedar_to_lirn(std::string_view text) {
  auto source = cedar::from_cedar_to_source(text);
  if (!source) return tl::unexpected("Failed to convert: " + cedar::display_text(source.error()));
  return std::move(*source);
}

// Any URI that is not a Cedar policy gets no actions; a policy gets exactly one, which runs the
// conversion command with the URI as its only argument.
std::vector<CommandCodeAction> cedar_code_actions(std::string_view uri) {
  if (document_kind(uri) != DocumentKind::CedarPolicy) return {};
  CommandCodeAction action;
  action.title = "Convert to Lirn";
  action.kind = "refactor.rewrite";
  action.command_title = "Convert to Lirn";
  action.command = std::string(kConvertCedarCommand);
  action.arguments = {std::string(uri)};
  action.is_preferred = false;
  return {action};
}

// A name holding "/" is refused, so only a bare file name passes. The policy suffix is then
// replaced by "-converted.lirn".
std::optional<std::string> converted_file_name(std::string_view file_name) {
  if (file_name.find('/') != std::string_view::npos) return std::nullopt;
  if (named_document_kind(file_name) != DocumentKind::CedarPolicy) return std::nullopt;
  file_name.remove_suffix(document_suffix(DocumentKind::CedarPolicy).size());
  return std::string(file_name) + "-converted.lirn";
}

std::string conversion_done_message(std::string_view target_path) {
  return "Converted to " + std::string(target_path);
}

}  // namespace lirn
