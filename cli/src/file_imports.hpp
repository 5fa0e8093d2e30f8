// The imports of a Lirn file the tool checks or tests, followed from disk
// by the same rules, bounds and messages as in the editor (lirn/files): a
// file whose schema lives in an imported file checks clean, an unreadable
// import or a cycle is an error on the import string. One reader per run,
// so a schema imported by many files is read and parsed once.
#pragma once

#include <filesystem>
#include <string_view>
#include <vector>

#include "lirn/files/disk_imports.hpp"
#include "lirn/ide/types.hpp"
#include "lirn/syntax/schema.hpp"
#include "lirn/syntax/grammar/program.hpp"

namespace lirn::cli {

struct FileImports {
  // Problems on the file's own import strings.
  std::vector<Diagnostic> problems;
  // The schema declarations of every file reached, in the order reached.
  std::vector<ModuleDef> modules;
};

class ImportReader {
 public:
  FileImports follow(const std::filesystem::path& path, std::string_view text, const grammar::GrammarParse& records) const;

 private:
  DiskImportResolver resolver_;
};

}  // namespace lirn::cli
