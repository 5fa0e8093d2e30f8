/*
 * Turns local file: URIs into paths and reads folders and small files for the server, taking
 * errors through std::error_code or the stream state, so a failure yields an empty list or nothing
 * rather than an exception.
 */
#include "local_files.hpp"

#include <fstream>
#include <iterator>
#include <system_error>

namespace lirn::server {
namespace {

// Either case of hex digit is accepted; -1 tells local_path to copy a malformed escape literally.
int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::optional<std::filesystem::path> local_path(const std::string& uri) {
  constexpr std::string_view kScheme = "file://";
  if (!uri.starts_with(kScheme)) return std::nullopt;
  std::string_view rest = std::string_view(uri).substr(kScheme.size());
  const auto slash = rest.find('/');
  // Only the local host: an empty authority or "localhost".
  if (slash == std::string_view::npos || (slash != 0 && rest.substr(0, slash) != "localhost")) return std::nullopt;
  rest = rest.substr(slash);
  // A query or fragment is not part of the path and is cut off before decoding.
  rest = rest.substr(0, rest.find_first_of("?#"));
  std::string path;
  for (std::size_t i = 0; i < rest.size(); ++i) {
    // i + 2 < size keeps both digits inside the text; %41 decodes to 'A', while a '%' without two
    // hex digits after it is copied as it stands.
    if (rest[i] == '%' && i + 2 < rest.size() && hex_value(rest[i + 1]) >= 0 && hex_value(rest[i + 2]) >= 0) {
      const char decoded = static_cast<char>(hex_value(rest[i + 1]) * 16 + hex_value(rest[i + 2]));
      // An encoded NUL refuses the whole URI, as no file path can contain one.
      if (decoded == '\0') return std::nullopt;
      path += decoded;
      i += 2;
    } else {
      path += rest[i];
    }
  }
  return std::filesystem::path(path);
}

std::vector<ListedEntry> list_folder(const std::filesystem::path& folder, std::size_t limit) {
  std::vector<ListedEntry> out;
  std::error_code error;
  std::filesystem::directory_iterator it(folder, error);
  // Stops at the first error, at the end, or after limit entries; increment(error) reports a
  // failure instead of throwing.
  for (; !error && it != std::filesystem::directory_iterator() && out.size() < limit; it.increment(error)) {
    std::error_code kind_error;
    // kind_error is not checked, so an entry whose kind cannot be read is listed as not a
    // directory.
    out.push_back({it->path().filename().string(), it->is_directory(kind_error)});
  }
  return out;
}

std::optional<std::string> read_small_file(const std::filesystem::path& file, std::size_t max_bytes) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(file, error)) return std::nullopt;
  const auto size = std::filesystem::file_size(file, error);
  // The size is checked before any byte is read, so an oversized file costs no read.
  if (error || size > max_bytes) return std::nullopt;
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::string text(static_cast<std::size_t>(size), '\0');
  in.read(text.data(), static_cast<std::streamsize>(size));
  // A short read, for instance when the file shrank after its size was taken, gives nothing rather
  // than a padded text.
  if (static_cast<std::size_t>(in.gcount()) != size) return std::nullopt;
  return text;
}

}  // namespace lirn::server
