/*
 * Wraps the JSON library's parse and dump so that neither throws: bad text yields a discarded
 * value, and bad UTF-8 is replaced on output.
 */
#include "lirn/syntax/json/text.hpp"

namespace lirn {

Json parse_json(std::string_view text) {
  return Json::parse(text, nullptr, /*allow_exceptions=*/false);
}

std::string json_text(const Json& value, int indent) {
  return value.dump(indent, ' ', false, Json::error_handler_t::replace);
}

}  // namespace lirn
