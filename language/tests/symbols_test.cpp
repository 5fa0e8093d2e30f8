// The outline of Lirn files: schema, rules and tests groups from a line scan
// over the grammar parse.
#include "lirn/lsp/symbols.hpp"

#include <gtest/gtest.h>

namespace lirn {
namespace {

// "name [detail] kind L:C-L:C sel L:C-L:C" with children indented below.
void describe(const DocumentSymbol& s, std::string indent, std::string& out) {
  auto pos = [](Position p) { return std::to_string(p.line) + ":" + std::to_string(p.character); };
  out += indent + s.name + (s.detail ? " [" + *s.detail + "]" : "") + " " +
         std::to_string(static_cast<int>(s.kind)) + " " + pos(s.range.start) + "-" + pos(s.range.end) + " sel " +
         pos(s.selection_range.start) + "-" + pos(s.selection_range.end) + (s.children ? "" : " leaf") + "\n";
  if (s.children) {
    for (const auto& child : *s.children) describe(child, indent + "  ", out);
  }
}

std::string outline(std::string_view text) {
  std::string out;
  for (const auto& s : document_symbols(text)) describe(s, "", out);
  return out;
}

TEST(DocumentSymbols, Outlines) {
  struct Case {
    std::string_view source;
    std::string_view expected;
  };
  const Case cases[] = {
      {"use schema;\nmod m {\n  actor User {\n    name String,\n  };\n  resource \"Doc Name\" { };\n  action "
       "\"read\" appliesTo { };\n};\nassert owner<T> if x;\nallow r if x;\n  deny   s;\ndeny t;\n"
       "test \"t\" {\n  principal { id: \"a\", }\n  expect allow\n}\n",
       "Schema [2 items] 3 0:0-8:21 sel 0:0-0:11\n"
       "  mod m 2 1:0-7:2 sel 1:0-1:7\n"
       "    actor User 5 2:0-4:4 sel 2:0-2:10 leaf\n"
       "    resource Doc 23 5:0-5:26 sel 5:0-5:12 leaf\n"
       "    action read 24 6:0-6:30 sel 6:0-6:11 leaf\n"
       "  assert owner 14 8:0-8:21 sel 8:0-8:12 leaf\n"
       "Rules [2 rules] 3 9:0-11:7 sel 9:0-9:5\n"
       "  r [Allow rule] 12 9:0-9:13 sel 9:0-9:1 leaf\n"
       "  t [Deny rule] 12 11:0-11:7 sel 11:0-11:1 leaf\n"
       "Tests [1 tests] 3 12:0-15:1 sel 12:0-12:5\n"
       "  t [test] 6 12:0-15:1 sel 12:0-12:8 leaf\n"},
      // No "use schema": no Schema group even with a mod block.
      {"mod m { actor A { }; };\nallow r;\n", "Rules [1 rules] 3 1:0-1:8 sel 1:0-1:5\n  r [Allow rule] 12 1:0-1:8 sel 1:0-1:1 leaf\n"},
      {"use schema;\n", "Schema [0 items] 3 0:0-0:11 sel 0:0-0:11\n"},
      {"use schema;\nmod {\n};\n", "Schema [1 items] 3 0:0-2:2 sel 0:0-0:11\n  mod (unnamed) 2 1:0-2:2 sel 1:0-1:5 leaf\n"},
      // A header with extra spaces is not found: the test sits at line 0.
      {"allow r;\ntest  \"t\" { expect allow }\n",
       "Rules [1 rules] 3 0:0-0:8 sel 0:0-0:5\n  r [Allow rule] 12 0:0-0:8 sel 0:0-0:1 leaf\n"
       "Tests [1 tests] 3 0:0-0:8 sel 0:0-0:5\n  t [test] 6 0:0-0:8 sel 0:0-0:8 leaf\n"},
      {"", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    EXPECT_EQ(outline(c.source), c.expected);
  }
}

}  // namespace
}  // namespace lirn
