// The command lirn.convertCedarToLirn: converts an open Cedar policy file
// and asks the editor to create the Lirn file beside it.
#include <chrono>

#include "handlers/handlers.hpp"
#include "lirn/ide/cedar_conversion.hpp"
#include "lirn/ide/document_kind.hpp"
#include "protocol_json.hpp"
#include "uri.hpp"

namespace lirn::server {
namespace {

// How long the command waits for the editor to answer the edit request. The
// answer is not used; the bound only keeps a silent editor from holding a
// worker forever.
constexpr auto kApplyEditWait = std::chrono::seconds(30);

enum class MessageType { Error = 1, Info = 3 };

void show(LirnLanguageServer& server, MessageType type, std::string_view message) {
  server.client().notify("window/showMessage", {{"type", static_cast<int>(type)}, {"message", message}});
}

std::string first_string_argument(const Json& params) {
  const auto arguments = params.find("arguments");
  if (arguments == params.end() || !arguments->is_array() || arguments->empty()) return {};
  const auto& first = arguments->front();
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

}  // namespace

Reply handle_execute_command(LirnLanguageServer& server, const Json& params) {
  const auto command = params.find("command");
  if (command == params.end() || *command != kConvertCedarCommand) return Json();

  const std::string argument = first_string_argument(params);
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
  // The text is copied so that no lock is held while converting or while
  // waiting for the editor.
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
  auto answer = server.client().request("workspace/applyEdit",
                                        {{"edit", create_file_edit(target.text, *converted)}});
  answer.wait_for(kApplyEditWait);
  show(server, MessageType::Info, conversion_done_message(target.path));
  return Json();
}

}  // namespace lirn::server
