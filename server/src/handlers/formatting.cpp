// Whole-document formatting.
#include "lirn/ide/format.hpp"

#include "handlers/handlers.hpp"
#include "lirn/text/lines.hpp"
#include "protocol_json.hpp"

namespace lirn::server {

// One edit replacing the whole document, or null when the formatter refuses
// the text or has nothing to change.
Reply handle_formatting(LirnLanguageServer& server, const DocumentParams& params) {
  const auto text = server.documents().copy_text(params.uri);
  if (!text) return Json();
  const auto formatted = format_source(*text);
  if (!formatted || *formatted == *text) return Json();
  // The end lies one line past the last line so the edit covers everything.
  const auto lines = static_cast<std::uint32_t>(split_lines(*text).size());
  const Range whole = server.positions(*text).to_client(Range{{0, 0}, {lines + 1, 0}});
  return Json::array({to_json(TextEdit{whole, *formatted})});
}

}  // namespace lirn::server
