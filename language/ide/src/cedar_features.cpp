// The conversion of a Cedar policy file, its code action and the pure part of
// the conversion command.
#include <string>
#include <string_view>
#include <vector>

#include "lirn/cedar/import.hpp"
#include "lirn/ide/cedar_features.hpp"
#include "lirn/ide/document_kind.hpp"

namespace lirn {

// Returns the converted Lirn source on success; on failure the conversion's error is rendered with
// display_text and prefixed with "Failed to convert: ".
tl::expected<std::string, std::string> convert_cedar_to_lirn(std::string_view text) {
  auto source = cedar::from_cedar_to_source(text);
  if (!source) return tl::unexpected("Failed to convert: " + cedar::display_text(source.error()));
  return std::move(*source);
}

// Offers exactly one action, and only for a document whose kind is a Cedar policy. The command's
// single argument is the document's URI, which tells the command which file to convert.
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

// Replaces every occurrence of ".cedar" in the URI, not just a final suffix: "a.cedar/b.cedar"
// becomes "a-converted.lirn/b-converted.lirn". A URI with no occurrence comes back unchanged.
std::string converted_lirn_uri(std::string_view uri) {
  static constexpr std::string_view kFrom = ".cedar";
  static constexpr std::string_view kTo = "-converted.lirn";
  std::string out;
  std::size_t pos = 0;
  while (true) {
    const std::size_t hit = uri.find(kFrom, pos);
    if (hit == std::string_view::npos) break;
    out.append(uri.substr(pos, hit - pos));
    out.append(kTo);
    // The search resumes past the match, so occurrences are replaced left to right without
    // overlapping.
    pos = hit + kFrom.size();
  }
  out.append(uri.substr(pos));
  return out;
}

std::string conversion_done_message(std::string_view target_path) {
  return "Converted to " + std::string(target_path);
}

}  // namespace lirn
