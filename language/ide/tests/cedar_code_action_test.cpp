/*
 * Checks that converting Cedar to Lirn is offered as a single rewrite code action only for .cedar
 * URIs. It also checks how the converted file's name and the completion message are derived from a
 * source name.
 */
#include <gtest/gtest.h>

#include "lirn/ide/cedar_conversion.hpp"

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

TEST(CedarConversionCommand, ConvertedFileNameAndMessage) {
  struct Case {
    const char* name;
    std::optional<std::string> converted;  // nullopt: refused
  };
  // A name must end in exactly lowercase ".cedar", and only the last ".cedar" is replaced, so
  // "a.cedar.cedar" keeps its first one. Percent escapes are not decoded, so "p%2Ecedar" is
  // refused, and a name containing a folder is refused too.
  const Case cases[] = {
      {"p.cedar", "p-converted.lirn"},
      {"my%20p.cedar", "my%20p-converted.lirn"},
      {"a.cedar.cedar", "a.cedar-converted.lirn"},
      {".cedar", "-converted.lirn"},
      // Anything else would make the source its own target.
      {"p.lirn", std::nullopt},
      {"p.CEDAR", std::nullopt},
      {"p%2Ecedar", std::nullopt},
      {"p.cedarschema", std::nullopt},
      {"", std::nullopt},
      // A folder is never part of the name.
      {"x.cedar/p.cedar", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(converted_file_name(c.name), c.converted);
  }
  EXPECT_EQ(conversion_done_message("/w/my%20p-converted.lirn"), "Converted to /w/my%20p-converted.lirn");
}

}  // namespace
}  // namespace lirn
