// Rename for Lirn files: the rule, type or field under the cursor, in every
// file that writes it (references.hpp decides which). Refuses a new name
// that the language would not read as the same kind of name, or that is
// already taken. Pure functions over analyses, thread-safe.
#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <tl/expected.hpp>

#include "lirn/ide/document_analysis.hpp"
#include "lirn/ide/references.hpp"

namespace lirn {

// The bytes of the name at `offset` that a rename replaces; nothing where
// no name that renames is written.
std::optional<NamePlace> prepare_rename(const DocumentAnalysis& analysis, std::size_t offset);

// The edits of one file: byte ranges of its text and their new text, in text order.
struct FileEdits {
  std::shared_ptr<const std::string> text;
  std::vector<std::pair<std::size_t, std::size_t>> ranges;
  std::string new_text;
};

// URI to the edits of that file, or the reason the rename is refused (a
// sentence for the editor to show).
tl::expected<std::map<std::string, FileEdits>, std::string> rename_name(
    const DocumentAnalysis& analysis, std::size_t offset, const std::string& new_name,
    const std::vector<std::shared_ptr<const DocumentAnalysis>>& others = {});

}  // namespace lirn
