/*
 * Translates between `file:` URIs and local paths, and reads files within fixed bounds using POSIX
 * stat and std::filesystem. local_path accepts only an empty or "localhost" authority and
 * percent-decodes the rest. file_uri_of encodes the other way, escaping each byte outside
 * kept_in_path as two uppercase hex digits. read_bounded_file calls stamp_for_reading first, so
 * both give the same reasons; it then reads past the stamped size to notice growth. Failures come
 * back as reason strings.
 */
#include "lirn/files/local_files.hpp"

#include <sys/stat.h>

#include <fstream>
#include <string_view>
#include <system_error>

namespace lirn {
namespace {

// Gives the value of one hex digit in either case, or -1, which local_path takes as a malformed
// escape to keep as literal text.
int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Bytes a path keeps as they are in a URI: letters, digits and the marks
// that need no escaping in a path.
bool kept_in_path(unsigned char c) {
  // Controls, space and every byte of 0x80 or above are escaped, so a UTF-8 name is encoded byte
  // by byte: é becomes %C3%A9.
  if (c >= 0x80 || c <= 0x20) return false;
  return std::string_view("\"#%<>?`{}\\^|[]").find(static_cast<char>(c)) == std::string_view::npos;
}

// "4 MiB" for whole mebibytes, bytes otherwise: the bound as an author reads it.
std::string size_text(std::size_t bytes) {
  constexpr std::size_t kMiB = std::size_t{1} << 20;
  // 4194304 gives "4 MiB"; 4194305 or 512 stay in bytes.
  if (bytes >= kMiB && bytes % kMiB == 0) return std::to_string(bytes / kMiB) + " MiB";
  return std::to_string(bytes) + " bytes";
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
  // The query and fragment are cut before decoding, so an escaped %3F or %23 stays part of the
  // name.
  rest = rest.substr(0, rest.find_first_of("?#"));
  std::string path;
  for (std::size_t i = 0; i < rest.size(); ++i) {
    // i + 2 < size demands both digits be present; a trailing or malformed '%' is copied as it is.
    if (rest[i] == '%' && i + 2 < rest.size() && hex_value(rest[i + 1]) >= 0 && hex_value(rest[i + 2]) >= 0) {
      const char decoded = static_cast<char>(hex_value(rest[i + 1]) * 16 + hex_value(rest[i + 2]));
      // An escaped NUL rejects the whole URI, as a path cannot hold one.
      if (decoded == '\0') return std::nullopt;
      path += decoded;
      i += 2;
    } else {
      path += rest[i];
    }
  }
  return std::filesystem::path(path);
}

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
      // The high nibble comes first, then the low one: a space (0x20) becomes %20.
      out += kHex[byte >> 4];
      out += kHex[byte & 0xF];
    }
  }
  return out;
}

std::vector<ListedEntry> list_folder(const std::filesystem::path& folder, std::size_t limit) {
  std::vector<ListedEntry> out;
  std::error_code error;
  std::filesystem::directory_iterator it(folder, error);
  // The loop ends at the first error, the end, or the limit; entries read before an error are
  // kept.
  for (; !error && it != std::filesystem::directory_iterator() && out.size() < limit; it.increment(error)) {
    std::error_code kind_error;
    // A failure to tell the kind leaves directory false instead of ending the listing.
    out.push_back({it->path().filename().string(), it->is_directory(kind_error)});
  }
  return out;
}

tl::expected<FileStamp, std::string> stamp_for_reading(const std::filesystem::path& file, std::size_t max_bytes) {
  struct stat info {};
  // stat follows symbolic links, so a link to a regular file is stamped and read as its target.
  if (::stat(file.c_str(), &info) != 0) return tl::unexpected(std::string("no such file"));
  if (!S_ISREG(info.st_mode)) return tl::unexpected(std::string("not a regular file"));
  if (static_cast<std::uint64_t>(info.st_size) > max_bytes) return tl::unexpected("larger than " + size_text(max_bytes));
  // Nanoseconds from st_mtim tell apart two edits within one second, where the file system records
  // them.
  return FileStamp{static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino),
                   static_cast<std::uint64_t>(info.st_size),
                   static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec};
}

tl::expected<std::string, std::string> read_bounded_file(const std::filesystem::path& file, std::size_t max_bytes) {
  const auto stamp = stamp_for_reading(file, max_bytes);
  if (!stamp) return tl::unexpected(stamp.error());
  std::ifstream in(file, std::ios::binary);
  if (!in) return tl::unexpected(std::string("cannot be read"));
  // The file may grow between the look and the read: never more than the bound.
  std::string text(static_cast<std::size_t>(stamp->size) + 1, '\0');
  // One byte more than stat saw is requested, so a full read means the file grew.
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  if (in.bad()) return tl::unexpected(std::string("cannot be read"));
  // The text shrinks to the bytes actually read, so a file that shrank comes back shorter.
  text.resize(static_cast<std::size_t>(in.gcount()));
  // Reading continues only while the text is within the bound and the stream is good, so at most
  // one chunk beyond max_bytes is held.
  while (text.size() <= max_bytes && in) {
    char chunk[4096];
    in.read(chunk, sizeof chunk);
    text.append(chunk, static_cast<std::size_t>(in.gcount()));
  }
  if (in.bad()) return tl::unexpected(std::string("cannot be read"));
  // A file that grew past the bound during the read is refused with the same reason
  // stamp_for_reading gives.
  if (text.size() > max_bytes) return tl::unexpected("larger than " + size_text(max_bytes));
  return text;
}

}  // namespace lirn
