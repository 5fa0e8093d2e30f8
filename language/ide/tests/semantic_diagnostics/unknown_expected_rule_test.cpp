// Expectations naming rules that do not exist.
#include <string>

#include <gtest/gtest.h>

#include "semantic_diagnostics/support.hpp"

namespace lirn::semantic_test {
namespace {

TEST(SemanticDiagnostics, UnknownRulesInExpectations) {
  expect_cases({
      {"allow known;\ntest \"t\" { principal { id: \"a\", } expect { allow known, deny [[missing]], } }",
       {"Unknown rule 'missing' in expect block - no rule with this name exists"}},
      // Each test's own header is found, also when another test's name
      // starts with it, and every unknown entry of one block is reported.
      {"allow known;\ntest \"t2\" { expect { deny [[gone]], } }\n"
       "test \"t\" { expect { allow [[missing]], deny known, deny [[other]], } }",
       {"Unknown rule 'gone' in expect block - no rule with this name exists",
        "Unknown rule 'missing' in expect block - no rule with this name exists",
        "Unknown rule 'other' in expect block - no rule with this name exists"}},
      // Each entry is reported where it is written: not inside an earlier
      // longer name, whatever the test is called, after multi-byte letters.
      {"allow missing;\ntest \"a\\\"b é\" { expect { allow missing, deny [[miss]], } }",
       {"Unknown rule 'miss' in expect block - no rule with this name exists"}},
      {"allow é;\ntest \"日本😀\" { expect { allow é, deny [[ü]] } }",
       {"Unknown rule 'ü' in expect block - no rule with this name exists"}},
  });
}

}  // namespace
}  // namespace lirn::semantic_test
