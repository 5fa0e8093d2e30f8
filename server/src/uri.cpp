/*
 * Checks that a text has the shape of an absolute URI and splits off its path. It checks the
 * scheme first, then every byte, then for "//" forms the authority, after cutting off any query or
 * fragment. `sibling_uri` rebuilds its text from everything before `path_start`, so it relies on
 * the offset that `parse_uri` records.
 */
#include "uri.hpp"

#include <algorithm>
#include <cctype>

namespace lirn::server {
namespace {

bool scheme_char(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
}

// Refuses space, control bytes and DEL; bytes of 0x80 and above pass, so raw UTF-8 is accepted.
bool allowed_char(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte > 0x20 && byte != 0x7f;
}

// An authority with a bracketed IPv6 host must close its bracket; a port,
// when present, is digits only.
bool valid_authority(std::string_view authority) {
  // User information may itself hold ':', so only what follows the last '@' is checked as host and
  // port.
  const auto at = authority.rfind('@');
  std::string_view host_port = at == std::string_view::npos ? authority : authority.substr(at + 1);
  if (host_port.starts_with('[')) {
    const auto close = host_port.find(']');
    if (close == std::string_view::npos) return false;
    host_port.remove_prefix(close + 1);
    if (host_port.empty()) return true;
    if (!host_port.starts_with(':')) return false;
    host_port.remove_prefix(1);
    return std::all_of(host_port.begin(), host_port.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
  }
  const auto colon = host_port.find(':');
  // Without a port, brackets in a plain host are refused. An empty port, as in "h:", passes
  // because `all_of` over nothing is true.
  if (colon == std::string_view::npos) return host_port.find_first_of("[]") == std::string_view::npos;
  const auto port = host_port.substr(colon + 1);
  return std::all_of(port.begin(), port.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
}

}  // namespace

std::optional<Uri> parse_uri(std::string_view text) {
  const auto colon = text.find(':');
  if (colon == std::string_view::npos || colon == 0) return std::nullopt;
  if (!std::isalpha(static_cast<unsigned char>(text[0]))) return std::nullopt;
  if (!std::all_of(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(colon), scheme_char)) return std::nullopt;
  if (!std::all_of(text.begin(), text.end(), allowed_char)) return std::nullopt;

  std::string_view rest = text.substr(colon + 1);
  rest = rest.substr(0, rest.find_first_of("?#"));
  if (rest.starts_with("//")) {
    rest.remove_prefix(2);
    const auto slash = rest.find('/');
    const auto authority = rest.substr(0, slash);
    if (!valid_authority(authority)) return std::nullopt;
    // An empty tail of `rest` is taken rather than an empty view, so that `rest.data()` still
    // points into `text` for the offset below.
    rest = slash == std::string_view::npos ? rest.substr(rest.size()) : rest.substr(slash);
  }
  return Uri{std::string(text), std::string(rest), static_cast<std::size_t>(rest.data() - text.data())};
}

std::string_view file_name(const Uri& uri) {
  const std::string_view path = uri.path;
  const auto slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

Uri sibling_uri(const Uri& uri, std::string_view name) {
  // The folder part keeps the last '/': for "/w/a.lirn" the file name is 6 long, leaving "/w/"
  // (3).
  const std::size_t folder_size = uri.path.size() - file_name(uri).size();
  // After an authority a path starts with "/"; without it the name would
  // extend the host's name. (Built by appending: GCC 12 warns, wrongly, of
  // an overlapping copy when an empty path is assigned "/".)
  const bool has_authority = uri.text.compare(uri.text.find(':') + 1, 2, "//") == 0;
  std::string path;
  if (has_authority && folder_size == 0) path.push_back('/');
  path.append(uri.path, 0, folder_size);
  path += name;
  // Only scheme and authority are taken from the old text; anything after the old path is left
  // behind.
  std::string text = uri.text.substr(0, uri.path_start) + path;
  return Uri{std::move(text), std::move(path), uri.path_start};
}

}  // namespace lirn::server
