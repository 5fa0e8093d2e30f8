// Test helpers for the navigation features: analyses of texts whose imports
// read from a table of files instead of the disk.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "lirn/ide/document_analysis.hpp"
#include "lirn/ide/imports.hpp"

namespace lirn::test {

// Files by URI; an import "x.lirn" from "mem:/dir/a.lirn" names "mem:/dir/x.lirn".
class TableResolver : public ImportResolver {
 public:
  explicit TableResolver(std::map<std::string, std::string> files) : files_(std::move(files)) {}

  tl::expected<ImportSource, std::string> resolve(const std::string& importer_uri,
                                                  const std::string& path) const override {
    const std::string uri = importer_uri.substr(0, importer_uri.find_last_of('/') + 1) + path;
    const auto found = files_.find(uri);
    if (found == files_.end()) return tl::unexpected(std::string("no such file"));
    return ImportSource{uri, std::make_shared<const std::string>(found->second)};
  }

 private:
  std::map<std::string, std::string> files_;
};

inline std::shared_ptr<const DocumentAnalysis> analyse(const std::string& uri, const std::string& text,
                                                       std::map<std::string, std::string> files = {}) {
  AnalysisInput input;
  input.uri = uri;
  input.text = std::make_shared<const std::string>(text);
  input.revision = 1;
  input.imports = std::make_shared<const TableResolver>(std::move(files));
  return analyse_document(std::move(input));
}

}  // namespace lirn::test
