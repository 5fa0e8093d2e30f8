// Completion by context for Lirn files. The text of the current revision
// decides where the cursor is (after `principal.`, after `is`, inside an
// `expect { }` block or a test's entity block, inside `import "..."`); the
// declarations offered come from a catalogue, which may be of an older
// revision (completion_catalogue.hpp). Where no context applies the keyword
// list is offered. Pure functions, thread-safe; the server lists folders for
// imports, this layer never touches the file system.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lirn/ide/completion_catalogue.hpp"

namespace lirn {

// LSP CompletionItemKind numbers.
enum class CompletionKind {
  Function = 3,
  Field = 5,
  Variable = 6,
  Class = 7,
  Interface = 8,
  Keyword = 14,
  Snippet = 15,
  File = 17,
  Folder = 19,
  Operator = 24,
};

struct CompletionEntry {
  std::string label;
  CompletionKind kind = CompletionKind::Keyword;
  std::string detail;
  std::string documentation;  // Markdown, empty for none
  std::string insert_text;    // empty: the label
  bool snippet = false;       // insert_text is a snippet
};

struct Completions {
  // The bytes of the partial word the chosen item replaces.
  std::size_t replace_begin = 0;
  std::size_t replace_end = 0;
  std::vector<CompletionEntry> items;
  // Inside `import "..."`: the folder typed so far ("" or ending in "/"),
  // relative to the document; the caller lists it and asks
  // import_completions for the items.
  std::optional<std::string> import_folder;
};

// What to offer at byte `offset` of `text`. `catalogue` may be null (no
// analysis yet): contexts that need declarations then offer nothing.
Completions complete_at(std::string_view text, std::size_t offset, const CompletionCatalogue* catalogue);

struct FolderEntry {
  std::string name;
  bool directory = false;
};

// The items for a listed import folder: `.lirn` files and sub-folders,
// sorted, hidden entries left out.
std::vector<CompletionEntry> import_completions(const std::vector<FolderEntry>& entries);

}  // namespace lirn
