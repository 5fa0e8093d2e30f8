/*
 * Tests cedar_hover_at on Cedar policy and schema text. It covers which words get hover text given
 * their place and the file kind, how schema declarations are shown with their namespace, and how
 * long or unbuildable schemas are handled. The cursor and the expected word range come from
 * Annotations markup in byte columns. The declaration test also checks that hovering from a tree
 * parsed by the caller gives the same answers as letting the function parse the text itself.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "lirn/ide/cedar_hover.hpp"

#include "lirn/cedar/cedar_schema_grammar.hpp"
#include "lirn/testing/annotations.hpp"

namespace lirn {
namespace {

using test::Annotations;
using test::Column;

// kind chooses policy or schema words. starts is only a prefix, so each case pins just the opening
// of the hover text.
struct Case {
  DocumentKind kind;
  std::string_view marked;  // `^` the cursor, `[[...]]` the hovered word
  std::string_view starts;  // the hover text starts so; empty: no hover
};

constexpr DocumentKind kPolicy = DocumentKind::CedarPolicy;
constexpr DocumentKind kSchema = DocumentKind::CedarSchema;

TEST(CedarHover, WordsByPlaceAndFileKind) {
  const Case cases[] = {
      {kPolicy, "[[for^bid]](principal, action, resource);", "**forbid**"},
      {kPolicy, "permit(principal, action, resource) [[when^]] { true };", "**when**"},
      // Just after the word still hovers it.
      {kPolicy, "permit([[principal^]], action, resource);", "**principal**"},
      {kPolicy, "permit(principal [[is^]] User, action, resource);", "**is**"},
      {kPolicy, "permit(principal is [[Us^er]], action, resource);", "**entity type** `User`"},
      {kPolicy, "permit(principal is App::[[Us^er]], action, resource);", "**entity type** `User`"},
      {kPolicy, "permit(principal == App::[[Us^er]]::\"al\\\"ice\", action, resource);",
       "**entity** `\"al\\\"ice\"` of type `App::User`"},
      {kPolicy, "permit(principal == [[A^pp]] :: User::\"a\", action, resource);", "**entity** `\"a\"` of type `App::User`"},
      {kPolicy, "permit(principal, action == [[Act^ion]]::\"view\", resource);", "**action** `Action::\"view\"`"},
      {kPolicy, "permit(principal, action, resource) when { context.[[src^]].isIpv4() };", ""},
      {kPolicy, "permit(principal, action, resource) when { context.src.[[is^Ipv4]]() };", "**isIpv4()**"},
      {kPolicy, "permit(principal, action, resource) when { resource.[[has^Tag]] (\"x\") };", "**hasTag(key)**"},
      {kPolicy, "permit(principal, action, resource) when { [[i^p]](\"10.0.0.1\").isLoopback() };", "**ip(string)**"},
      // An attribute named like a keyword or a function is an attribute.
      {kPolicy, "permit(principal, action, resource) when { principal.[[ip^]] == \"x\" };", ""},
      {kPolicy, "permit(principal, action, resource) when { principal.[[when^]] };", ""},
      {kPolicy, "permit(principal == ?[[princ^ipal]], action, resource);", "**?principal**"},
      {kPolicy, "permit(principal, action, resource) when { principal [[ha^s]] a.b };", "**has**"},
      {kPolicy, "permit(principal, action, resource);  ^", ""},
      // Schema words are not policy words.
      {kPolicy, "[[appl^iesTo]]", ""},
      {kSchema, "[[ent^ity]] A;", "**entity**"},
      {kSchema, "entity A [[en^um]] [\"x\"];", "**enum**"},
      {kSchema, "entity A [[ta^gs]] String;", "**tags**"},
      {kSchema, "entity A { n: [[Lo^ng]] };", "**Long**"},
      {kSchema, "entity A { [[ty^pe]]: String };", ""},
      {kSchema, "action a appliesTo { [[prin^cipal]]: A, resource: A };", "**principal**"},
      {kSchema, "[[perm^it]]", ""},
      {kSchema, "[[Lirn^]]", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.marked);
    const Annotations a(c.marked);
    const auto hover = cedar_hover_at(c.kind, a.code(), a.point("", Column::Bytes));
    if (c.starts.empty()) {
      EXPECT_FALSE(hover.has_value()) << hover->markdown;
      continue;
    }
    ASSERT_TRUE(hover.has_value());
    EXPECT_EQ(hover->markdown.substr(0, c.starts.size()), c.starts) << hover->markdown;
    // The hover range must equal the marked word, so a cursor at the end of a word still selects
    // the whole word.
    EXPECT_EQ(hover->range, a.range("", Column::Bytes));
  }
}

// A name declared in the schema shows its declaration, with its namespace,
// wherever it is written; one name declared in two namespaces shows both; a
// name nobody declares shows nothing.
TEST(CedarHover, SchemaNamesShowTheirDeclarations) {
  const Annotations a(
      "namespace App {\n"
      "  entity $user^User in [Group] { name: String };\n"
      "  entity Group;\n"
      "  type Address = { street: String };\n"
      "  action \"view\" appliesTo { principal: [$group^Group], resource: User, context: { a: $address^Address } };\n"
      "}\n"
      "namespace Other { entity Group enum [\"a\"]; action $view^view; }\n"
      "entity Doc in [$unknown^Unknown];\n");
  const std::string text = a.code();
  // The server passes the tree it holds; read from it, the answers are those
  // of a fresh parse.
  TSTree* tree = grammar::detail::parse_tree(tree_sitter_cedarschema(), text);
  auto hover = [&](const char* point) {
    auto parsed = cedar_hover_at(kSchema, text, a.point(point, Column::Bytes));
    // Passing the held tree as the last argument must give the same presence and the same markdown
    // as a fresh parse.
    const auto from_tree = cedar_hover_at(kSchema, text, a.point(point, Column::Bytes), {}, tree);
    EXPECT_EQ(parsed.has_value(), from_tree.has_value()) << point;
    if (parsed && from_tree) {
      EXPECT_EQ(parsed->markdown, from_tree->markdown) << point;
    }
    return parsed;
  };

  // The cursor sits on the declaration itself, and the hover shows that declaration's own text
  // under its namespace.
  const auto user = hover("user");
  ASSERT_TRUE(user.has_value());
  EXPECT_EQ(user->markdown,
            "**entity type** `User` in namespace `App`\n\n```cedarschema\n"
            "entity User in [Group] { name: String };\n```");

  // Group is declared in App and in Other. Both declarations are shown, App's first, separated by
  // a "---" rule.
  const auto group = hover("group");
  ASSERT_TRUE(group.has_value());
  EXPECT_EQ(group->markdown,
            "**entity type** `Group` in namespace `App`\n\n```cedarschema\nentity Group;\n```\n\n---\n\n"
            "**entity type** `Group` in namespace `Other`\n\n```cedarschema\nentity Group enum [\"a\"];\n```");

  const auto address = hover("address");
  ASSERT_TRUE(address.has_value());
  EXPECT_TRUE(address->markdown.starts_with("**common type** `Address`")) << address->markdown;

  // A quoted action name matches its word.
  const auto view = hover("view");
  ASSERT_TRUE(view.has_value());
  EXPECT_TRUE(view->markdown.starts_with("**action** `view` in namespace `App`")) << view->markdown;
  EXPECT_NE(view->markdown.find("**action** `view` in namespace `Other`"), std::string::npos);

  // Unknown is referenced but never declared, so there is no hover.
  EXPECT_FALSE(hover("unknown").has_value());
  ts_tree_delete(tree);
}

// A long declaration is cut, and a schema the grammar cannot build still
// hovers its keywords.
TEST(CedarHover, LongAndBrokenSchemas) {
  std::string fields;
  // 100 fields make the declaration long. Position{1, 15} is zero-based and points at the 'g' of
  // "Big" in "entity B in [Big];", so hovering the reference shows the cut declaration, which must
  // stay under 700 bytes.
  for (int i = 0; i < 100; ++i) fields += "f" + std::to_string(i) + ": String, ";
  const std::string text = "entity Big { " + fields + "};\nentity B in [Big];";
  const auto big = cedar_hover_at(kSchema, text, Position{1, 15});
  ASSERT_TRUE(big.has_value());
  EXPECT_TRUE(big->markdown.ends_with("\n...\n```")) << big->markdown;
  EXPECT_LT(big->markdown.size(), 700u);

  // Position{1, 2} falls inside the "entity" keyword on the unclosed second line, which still gets
  // keyword hover.
  const auto broken = cedar_hover_at(kSchema, "entity A {\nentity B", Position{1, 2});
  ASSERT_TRUE(broken.has_value());
  EXPECT_TRUE(broken->markdown.starts_with("**entity**"));
}

}  // namespace
}  // namespace lirn
