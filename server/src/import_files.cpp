#include "import_files.hpp"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "local_files.hpp"

namespace lirn::server {
namespace {

// Bytes a path keeps as they are in a URI: letters, digits and the marks
// that need no escaping in a path.
bool kept_in_path(unsigned char c) {
  if (c >= 0x80 || c <= 0x20) return false;
  return std::string_view("\"#%<>?`{}\\^|[]").find(static_cast<char>(c)) == std::string_view::npos;
}

tl::expected<std::shared_ptr<const std::string>, std::string> read_file(const std::filesystem::path& path) {
  std::error_code error;
  const auto status = std::filesystem::status(path, error);
  if (error || !std::filesystem::exists(status)) return tl::unexpected(std::string("no such file"));
  if (!std::filesystem::is_regular_file(status)) return tl::unexpected(std::string("not a regular file"));
  const auto size = std::filesystem::file_size(path, error);
  if (error) return tl::unexpected(std::string("cannot be read"));
  if (size > kFullAnalysisMaxBytes) {
    return tl::unexpected("larger than " + std::to_string(kFullAnalysisMaxBytes >> 20) + " MiB");
  }
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  if (!in && !in.eof()) return tl::unexpected(std::string("cannot be read"));
  return std::make_shared<const std::string>(std::move(text).str());
}

}  // namespace

std::optional<std::string> file_path_of(std::string_view uri) {
  const auto path = local_path(std::string(uri));
  if (!path) return std::nullopt;
  return path->generic_string();
}

std::string file_uri_of(std::string_view path) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out = "file://";
  for (const char c : path) {
    const auto byte = static_cast<unsigned char>(c);
    if (kept_in_path(byte)) {
      out += c;
    } else {
      out += '%';
      out += kHex[byte >> 4];
      out += kHex[byte & 0xF];
    }
  }
  return out;
}

tl::expected<ImportSource, std::string> FileImportResolver::resolve(const std::string& importer_uri,
                                                                    const std::string& path) const {
  const auto importer = file_path_of(importer_uri);
  if (!importer) return tl::unexpected(std::string("the importing document is not a file"));
  if (path.empty()) return tl::unexpected(std::string("the path is empty"));
  if (path.find('\0') != std::string::npos) return tl::unexpected(std::string("the path holds a NUL byte"));
  const std::filesystem::path target =
      (std::filesystem::path(*importer).parent_path() / std::filesystem::path(path)).lexically_normal();
  const std::string target_text = target.generic_string();
  // An open document: its URI as editors write it, or any open document
  // whose URI names the same file in another spelling.
  std::string uri = file_uri_of(target_text);
  auto text = documents_.snapshot(uri);
  if (!text) {
    for (const auto& open : documents_.uris()) {
      if (file_path_of(open) == target_text && (text = documents_.snapshot(open))) {
        uri = open;
        break;
      }
    }
  }
  if (text) return ImportSource{uri, text};
  auto read = read_file(target);
  if (!read) return tl::unexpected(std::move(read.error()));
  return ImportSource{uri, std::move(*read)};
}

}  // namespace lirn::server
