/*
 * Checks that workspace_symbols lists the named rules, tests and schema types of open documents
 * and of the files they import, filtered by a query. Each symbol is named after itself and tagged
 * with its file's base name.
 */
#include "lirn/ide/workspace_symbols.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "navigation_fixture.hpp"

namespace lirn {
namespace {

TEST(WorkspaceSymbols, RulesTestsAndTypesOfOpenDocumentsAndTheirImports) {
  const std::map<std::string, std::string> files{
      {"mem:/w/lib.lirn", "mod m { actor Üser; abstract Named; resource Doc; }\nallow from_lib if true;\n"}};
  const auto a = test::analyse("mem:/w/a.lirn",
                               "import \"lib.lirn\";\nallow read_doc if true;\ndeny;\ntest \"reads a doc\" { expect allow }\n",
                               files);
  const auto b = test::analyse("mem:/w/b.lirn", "import \"lib.lirn\";\ndeny \"block docs\" if true;\n", files);
  struct Case {
    const char* query;
    std::vector<std::string> names;  // "name@file"
  };
  const std::vector<Case> cases = {
      {"", {"read_doc@a.lirn", "reads a doc@a.lirn", "block docs@b.lirn", "Üser@lib.lirn", "Named@lib.lirn",
            "Doc@lib.lirn", "from_lib@lib.lirn"}},
      {"doc", {"read_doc@a.lirn", "reads a doc@a.lirn", "block docs@b.lirn", "Doc@lib.lirn"}},
      {"RDC", {"read_doc@a.lirn", "reads a doc@a.lirn"}},
      {"Üs", {"Üser@lib.lirn"}},
      {"zzz", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.query);
    std::vector<std::string> got;
    // `a` is passed twice and both documents import lib.lirn, yet each symbol is listed once;
    // `deny;` has no name and is left out. `RDC` matches its letters in order ignoring case, so
    // `block docs`, which has no r, drops out.
    for (const auto& symbol : workspace_symbols({a, b, a}, c.query)) {
      got.push_back(symbol.name + "@" + symbol.container);
      // The place is the name as written (a string with its quotes).
      EXPECT_EQ(grammar::string_value(symbol.text->substr(symbol.start, symbol.end - symbol.start)), symbol.name);
    }
    EXPECT_EQ(got, c.names);
  }
}

}  // namespace
}  // namespace lirn
