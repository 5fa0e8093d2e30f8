// Code actions: "Convert to Lirn" for Cedar policy files and the lint's
// quick fixes for every open document.
#include "lirn/ide/code_actions.hpp"

#include "handlers/handlers.hpp"
#include "lirn/ide/cedar_conversion.hpp"
#include "protocol_json.hpp"

namespace lirn::server {
namespace {

// Turns a command action into protocol JSON, nesting the command's title, name and arguments under
// "command".
Json command_action(const CommandCodeAction& action) {
  return {{"title", action.title},
          {"kind", action.kind},
          {"command",
           {{"title", action.command_title}, {"command", action.command}, {"arguments", action.arguments}}},
          {"isPreferred", action.is_preferred}};
}

// The diagnostic a quick fix resolves: the first lint diagnostic about a
// `forall` that the editor sent along, if any.
const Json* fixed_diagnostic(const Json& diagnostics) {
  // Entries that are not objects are skipped, and the first match wins, so any later matching
  // diagnostic is never attached.
  for (const auto& diagnostic : diagnostics) {
    if (!diagnostic.is_object()) continue;
    const auto source = diagnostic.find("source");
    const auto message = diagnostic.find("message");
    // The source must equal "lirn" exactly, and the message must be a string containing "forall"
    // anywhere.
    if (source != diagnostic.end() && *source == "lirn" && message != diagnostic.end() &&
        message->is_string() && message->get_ref<const std::string&>().find("forall") != std::string::npos) {
      return &diagnostic;
    }
  }
  return nullptr;
}

// Each fix edit lies on one line with byte columns; to_client converts the range to the editor's
// unit, and an end past the line stays past it by as much.
Json quick_fix(const LspCodeAction& fix, const std::string& uri, const Json* diagnostic,
               const ClientPositions& positions) {
  Json edits = Json::array();
  for (const auto& edit : fix.edits) {
    const Range range{{edit.line, edit.start_col}, {edit.line, edit.end_col}};
    edits.push_back(to_json(TextEdit{positions.to_client(range), edit.new_text}));
  }
  Json action{{"title", fix.title},
              {"kind", "quickfix"},
              {"edit", {{"changes", {{uri, std::move(edits)}}}}},
              {"isPreferred", true}};
  // A diagnostic is attached only when the fix has a code and the editor sent a matching
  // diagnostic.
  if (fix.diagnostic_code && diagnostic) action["diagnostics"] = Json::array({*diagnostic});
  return action;
}

}  // namespace

// Cedar conversion actions come first, decided from the URI alone; lint fixes follow only when an
// analysis is returned.
Reply handle_code_action(LirnLanguageServer& server, const CodeActionParams& params) {
  const auto& uri = params.uri;
  Json actions = Json::array();
  for (const auto& action : cedar_code_actions(uri)) actions.push_back(command_action(action));
  // Looked up once, so every quick fix with a code refers to the same diagnostic.
  const Json* diagnostic = fixed_diagnostic(params.diagnostics);
  if (const auto analysed = server.analysis(uri)) {
    for (const auto& fix : analysed->analysis->code_actions()) {
      actions.push_back(quick_fix(fix, uri, diagnostic, analysed->positions));
    }
  }
  // With no actions, the reply is a default Json rather than an empty array.
  if (actions.empty()) return Json();
  return actions;
}

}  // namespace lirn::server
