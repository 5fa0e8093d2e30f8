// The command lirn.convertCedarToLirn: converts an open Cedar policy file
// and asks the editor to create the Lirn file beside it.
#include "handlers/handlers.hpp"
#include "lirn/ide/cedar_conversion.hpp"
#include "lirn/ide/code_lens.hpp"
#include "lirn/ide/document_kind.hpp"
#include "protocol_json.hpp"
#include "uri.hpp"

namespace lirn::server {
namespace {

constexpr std::string_view kCreateFailedMessage = "Failed to create the converted file";

enum class MessageType { Error = 1, Info = 3 };

void show(LirnLanguageServer& server, MessageType type, std::string_view message) {
  server.client().notify("window/showMessage", {{"type", static_cast<int>(type)}, {"message", message}});
}

std::string first_string_argument(const Json& arguments) {
  if (arguments.empty()) return {};
  const auto& first = arguments.front();
  return first.is_string() ? first.get<std::string>() : std::string();
}

Json create_file_edit(const std::string& target, const std::string& text) {
  const Json create{{"kind", "create"},
                    {"uri", target},
                    {"options", {{"overwrite", false}, {"ignoreIfExists", false}}}};
  const Json insert{{"textDocument", {{"uri", target}, {"version", nullptr}}},
                    {"edits", Json::array({to_json(TextEdit{{{0, 0}, {0, 0}}, text})})}};
  return {{"documentChanges", Json::array({create, insert})}};
}

// Why the editor did not create the file, or nothing when it did. An
// error, `applied: false` and an answer of another shape all count as not
// done, so success is never shown for a file that may not exist.
std::optional<std::string> apply_edit_failure(const jsonrpc::Reply& answer) {
  if (!answer) return answer.error().message;
  if (!answer->is_object()) return "unexpected answer";
  const auto applied = answer->find("applied");
  if (applied != answer->end() && applied->is_boolean() && applied->get<bool>()) return std::nullopt;
  const auto reason = answer->find("failureReason");
  return reason != answer->end() && reason->is_string() ? reason->get<std::string>() : std::string();
}

void report_created(LirnLanguageServer& server, const std::string& target_path, const jsonrpc::Reply& answer) {
  const auto failure = apply_edit_failure(answer);
  if (!failure) {
    show(server, MessageType::Info, conversion_done_message(target_path));
  } else if (failure->empty()) {
    show(server, MessageType::Error, kCreateFailedMessage);
  } else {
    show(server, MessageType::Error, std::string(kCreateFailedMessage) + ": " + *failure);
  }
}

}  // namespace

Reply handle_execute_command(LirnLanguageServer& server, const ExecuteCommandParams& params) {
  if (params.command == kRunTestsCommand) return run_tests(server, params.arguments);
  if (params.command != kConvertCedarCommand) return Json();

  const std::string argument = first_string_argument(params.arguments);
  const auto source = parse_uri(argument);
  if (!source) {
    show(server, MessageType::Error, kInvalidUriMessage);
    return Json();
  }
  // Refused before the document is looked up: only a Cedar policy file, by
  // the whole URI and by its file name, has a converted name, and any other
  // target could be the source itself or lie outside its folder.
  const auto target_name = converted_file_name(file_name(*source));
  if (document_kind(source->text) != DocumentKind::CedarPolicy || !target_name) {
    show(server, MessageType::Error, kNotCedarPolicyMessage);
    return Json();
  }
  const Uri target = sibling_uri(*source, *target_name);
  // The text is copied so that no lock is held while converting.
  const auto text = server.documents().copy_text(source->text);
  if (!text) {
    show(server, MessageType::Error, kDocumentNotFoundMessage);
    return Json();
  }
  const auto converted = convert_cedar_to_lirn(*text);
  if (!converted) {
    show(server, MessageType::Error, converted.error());
    return Json();
  }
  // The outcome is shown when the editor answers; the command itself is
  // done, so no worker waits for an editor that may never answer.
  server.client().request("workspace/applyEdit", {{"edit", create_file_edit(target.text, *converted)}},
                          [&server, path = target.path](jsonrpc::Reply answer) {
                            report_created(server, path, answer);
                          });
  return Json();
}

}  // namespace lirn::server
