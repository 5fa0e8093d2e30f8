/*
 * Checks, case by case, how a document's name decides three things: the kind its suffix names, if
 * any; the kind it is finally given; and whether its inline tests run. Each name runs through all
 * three functions under one trace, so a failure shows which name broke.
 */
#include "lirn/ide/document_kind.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string_view>

namespace lirn {
namespace {

TEST(DocumentKind, FromTheNameSuffix) {
  struct Case {
    std::string_view name;
    // Empty when no suffix matches exactly at the end of the name. Upper-case suffixes, a trailing
    // query and an untitled name all give empty here.
    std::optional<DocumentKind> named;
    // Names with no matching suffix fall back to Lirn.
    DocumentKind kind;
    // True only where the suffix itself names Lirn, never for the fallback.
    bool tests;
  };
  const Case cases[] = {
      {"file:///p/a.lirn", DocumentKind::Lirn, DocumentKind::Lirn, true},
      {"dir/a.cedar", DocumentKind::CedarPolicy, DocumentKind::CedarPolicy, false},
      {"a.cedarschema", DocumentKind::CedarSchema, DocumentKind::CedarSchema, false},
      {"file:///p/a.cedar.lirn", DocumentKind::Lirn, DocumentKind::Lirn, true},
      {"file:///p/x.lirn/a.cedar", DocumentKind::CedarPolicy, DocumentKind::CedarPolicy, false},
      {"untitled:Untitled-1", std::nullopt, DocumentKind::Lirn, false},
      {"a.CEDAR", std::nullopt, DocumentKind::Lirn, false},
      {"file:///p/a.cedar?x=1", std::nullopt, DocumentKind::Lirn, false},
      {"lirn", std::nullopt, DocumentKind::Lirn, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(named_document_kind(c.name), c.named);
    EXPECT_EQ(document_kind(c.name), c.kind);
    EXPECT_EQ(runs_inline_tests(c.name), c.tests);
  }
}

}  // namespace
}  // namespace lirn
