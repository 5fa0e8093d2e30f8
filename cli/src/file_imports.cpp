#include "file_imports.hpp"

#include <system_error>

#include "lirn/ide/imports.hpp"

namespace lirn::cli {

FileImports ImportReader::follow(const std::filesystem::path& path, std::string_view text,
                                 const grammar::GrammarParse& records) const {
  // An import is relative to the file's folder, wherever the tool runs.
  std::error_code error;
  std::filesystem::path absolute = std::filesystem::absolute(path, error);
  if (error) absolute = path;
  const std::string uri = file_uri_of(absolute.lexically_normal().generic_string());
  FollowedImports followed = follow_imports(uri, text, records, resolver_);
  return FileImports{std::move(followed.diagnostics), imported_modules(followed)};
}

}  // namespace lirn::cli
