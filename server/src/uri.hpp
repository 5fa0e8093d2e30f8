// Document URIs as the conversion command needs them: a check that a text is
// an absolute URI, its path component, and the URI of a file beside it. Pure
// functions, thread-safe.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace lirn::server {

struct Uri {
  std::string text;  // the URI as given; it is also the document store's key
  std::string path;  // percent-encoded, as in the text
  std::size_t path_start = 0;  // where `path` begins in `text`, after scheme and authority
};

// Accepts an absolute URI: a scheme ([A-Za-z][A-Za-z0-9+.-]*) and ":", no
// white space or control characters, and for "//" forms a well-formed
// authority. Anything else (an empty text, a relative path) is refused.
std::optional<Uri> parse_uri(std::string_view text);

// The last segment of the path (percent-encoded): the file name.
std::string_view file_name(const Uri& uri);

// The URI of the file `name` (percent-encoded) in the same folder: scheme,
// authority and every path segment but the last are kept; the query and
// fragment, which belong to the old file, are dropped.
Uri sibling_uri(const Uri& uri, std::string_view name);

}  // namespace lirn::server
