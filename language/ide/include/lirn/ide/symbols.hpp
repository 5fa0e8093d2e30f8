// Outline of Lirn files: a "Schema" group (when the file uses a schema),
// a "Rules" group and a "Tests" group. Pure functions, thread-safe.
#pragma once

#include <string_view>
#include <vector>

#include "lirn/ide/types.hpp"
#include "lirn/syntax/grammar/program.hpp"

namespace lirn {

// The outline of a grammar parse. Each entry's range is its declaration's
// span and its selection the span of its name (an unnamed rule selects its
// effect, an unnamed `mod` its keyword); columns count bytes within the
// line. The schema group (`mod` blocks and asserts) appears only when the
// file says `use schema;`. A parse without records gives an empty outline.
// `text` is the parsed text; the records already hold every place.
std::vector<DocumentSymbol> document_symbols(const grammar::GrammarParse& parse, std::string_view text);

// Parses `text` and outlines it.
std::vector<DocumentSymbol> document_symbols(std::string_view text);

// An outline handed over as it is made, for a writer that sends it on: a
// large file's outline has thousands of entries, which then never exist
// all at once. A group's entries follow its open_group until close_group;
// an entry comes whole, with its own children, and one outside any group
// stands at the top of the outline.
class OutlineWriter {
 public:
  virtual ~OutlineWriter() = default;
  // `group` has no children of its own; `entries` of them follow.
  virtual void open_group(const DocumentSymbol& group, std::size_t entries) = 0;
  virtual void entry(const DocumentSymbol& symbol) = 0;
  virtual void close_group() = 0;
};

// The outline document_symbols gives, handed to `out` group by group.
void write_document_symbols(const grammar::GrammarParse& parse, OutlineWriter& out);

}  // namespace lirn
