// Document URIs as the conversion command needs them: a check that a text is
// an absolute URI, and its path component. Pure functions, thread-safe.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace lirn::server {

struct Uri {
  std::string text;  // the URI as given; it is also the document store's key
  std::string path;  // percent-encoded, as in the text
};

// Accepts an absolute URI: a scheme ([A-Za-z][A-Za-z0-9+.-]*) and ":", no
// white space or control characters, and for "//" forms a well-formed
// authority. Anything else (an empty text, a relative path) is refused.
std::optional<Uri> parse_uri(std::string_view text);

}  // namespace lirn::server
