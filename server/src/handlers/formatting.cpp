// Whole-document formatting.
#include "handlers/handlers.hpp"
#include "lirn/text/lines.hpp"
#include "json_text.hpp"
#include "protocol_json.hpp"

namespace lirn::server {

// One edit replacing the whole document, or null when the formatter refuses
// the text or has nothing to change.
Reply handle_formatting(LirnLanguageServer& server, const DocumentParams& params) {
  const auto analysed = server.analysis(params.uri);
  if (!analysed) return Json();
  const auto formatted = analysed->analysis->formatted();
  const std::string_view text = analysed->analysis->text();
  if (!formatted || *formatted == text) return Json();
  // The end lies one line past the last line so the edit covers everything.
  const auto lines = static_cast<std::uint32_t>(count_lines(text));
  const Range whole = analysed->positions.to_client(Range{{0, 0}, {lines + 1, 0}});
  // Written as text: the new text is the whole file, which a TextEdit and
  // a JSON value would each copy once more.
  jsonrpc::RawJsonText out;
  out.reserve(formatted->size() + formatted->size() / 16 + 128);  // a few escapes over the text's size
  out += "[{\"range\":";
  append_range(out, whole);
  out += ",\"newText\":";
  append_string(out, *formatted);
  out += "}]";
  return std::move(out).take();
}

}  // namespace lirn::server
