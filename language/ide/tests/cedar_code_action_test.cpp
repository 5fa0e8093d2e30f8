#include <gtest/gtest.h>

#include "lirn/ide/cedar_features.hpp"

namespace lirn {
namespace {

TEST(CedarCodeActions, OfferedOnlyForPolicyFiles) {
  const auto actions = cedar_code_actions("file:///w/p.cedar");
  ASSERT_EQ(actions.size(), 1u);
  EXPECT_EQ(actions[0], (CommandCodeAction{"Convert to Lirn", "refactor.rewrite", "Convert to Lirn",
                                           "lirn.convertCedarToLirn", {"file:///w/p.cedar"}, false}));
  EXPECT_TRUE(cedar_code_actions("file:///w/s.cedarschema").empty());
  EXPECT_TRUE(cedar_code_actions("file:///w/p.lirn").empty());
}

TEST(CedarConversionCommand, TargetUriAndMessage) {
  struct Case {
    const char* uri;
    const char* target;
  };
  const Case cases[] = {
      {"file:///w/p.cedar", "file:///w/p-converted.lirn"},
      {"file:///w/x.cedar/p.cedar", "file:///w/x-converted.lirn/p-converted.lirn"},
      {"file:///w/p.lirn", "file:///w/p.lirn"},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.uri);
    EXPECT_EQ(converted_lirn_uri(c.uri), c.target);
  }
  EXPECT_EQ(conversion_done_message("/w/my%20p-converted.lirn"), "Converted to /w/my%20p-converted.lirn");
}

}  // namespace
}  // namespace lirn
