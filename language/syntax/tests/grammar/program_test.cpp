// The grammar parse: typed records, syntax and extraction errors, and the
// conversion into the syntax tree.
#include <gtest/gtest.h>

#include <string>

#include "lirn/syntax/grammar/program.hpp"
#include "lirn/syntax/json/text.hpp"
#include "lirn/syntax/keywords.hpp"
#include "lirn/syntax/parser.hpp"

namespace lirn::grammar {
namespace {

// Compact text of a converted tree: `or(a, and(b, c))`, literals as JSON so
// 5 and 5.0 differ.
std::string text(const PathAst& path) {
  // Fields are joined with dots, numeric indexes print as [n] and variable indexes as [$name], so
  // the segments a, 0, k, c print as a[0][$k].c.
  std::string out;
  for (const auto& segment : path.segments) {
    if (const auto* f = std::get_if<PathSegmentAst::Field>(&segment.node)) {
      out += (out.empty() ? "" : ".") + f->name;
    } else if (const auto* i = std::get_if<PathSegmentAst::Index>(&segment.node)) {
      // std::to_string prints the stored index as is, so a saturated index shows in the expected
      // text as 18446744073709551615.
      out += "[" + std::to_string(i->index) + "]";
    } else {
      // Any segment that is neither a field nor an index is read as a variable; std::get throws if
      // the variant holds some other alternative.
      out += "[$" + std::get<PathSegmentAst::Variable>(segment.node).name + "]";
    }
  }
  return out;
}

// Literals go through json_text so the expected strings tell 5 from 5.0. Path references print
// with a leading &, captures with a leading ?, and the wildcard as _.
std::string text(const PatternAst& pattern) {
  if (const auto* l = std::get_if<PatternAst::Literal>(&pattern.node)) return json_text(l->value);
  if (std::holds_alternative<PatternAst::Wildcard>(pattern.node)) return "_";
  if (const auto* p = std::get_if<PatternAst::PathRef>(&pattern.node)) return "&" + text(p->path);
  if (const auto* c = std::get_if<PatternAst::Capture>(&pattern.node)) return "?" + c->name;
  std::string out;
  // Object keys print unquoted in the container's iteration order, so the key "b c" shows as b c.
  if (const auto* o = std::get_if<PatternAst::Object>(&pattern.node)) {
    for (const auto& [key, value] : o->entries) out += (out.empty() ? "" : ", ") + key + ": " + text(value);
    return "{" + out + "}";
  }
  // Whatever is left is taken as an array; std::get throws if the pattern holds another
  // alternative.
  for (const auto& item : std::get<PatternAst::Array>(pattern.node).items) {
    out += (out.empty() ? "" : ", ") + text(item);
  }
  return "[" + out + "]";
}

// The six symbolic operators are found by the enumerator's position, which relies on CompareOpAst
// listing them first and in this order. A later enumerator is named by its entry in
// kOperatorWords, and one found in neither prints as ?.
std::string op_text(CompareOpAst op) {
  static const char* const kOps[] = {"==", "!=", "<", ">", "<=", ">="};
  const auto index = static_cast<std::size_t>(op);
  if (index < std::size(kOps)) return kOps[index];
  for (const auto& word : kOperatorWords) {
    if (word.op == op) return std::string(word.word);
  }
  return "?";
}

std::string text(const ExprAst& expr) {
  // Prints an n-ary node as name(op1, op2, ...), so a or b and c prints as or(a == true, and(b ==
  // true, c == true)).
  auto list = [](const char* name, const std::vector<ExprAst>& operands) {
    std::string out = std::string(name) + "(";
    for (std::size_t i = 0; i < operands.size(); ++i) out += (i ? ", " : "") + text(operands[i]);
    return out + ")";
  };
  if (const auto* e = std::get_if<ExprAst::Or>(&expr.node)) return list("or", e->operands);
  if (const auto* e = std::get_if<ExprAst::And>(&expr.node)) return list("and", e->operands);
  if (const auto* e = std::get_if<ExprAst::Not>(&expr.node)) return "not(" + text(*e->operand) + ")";
  // The path is printed first, then the operator, then the pattern, whichever side each stood on
  // in the source.
  if (const auto* e = std::get_if<ExprAst::Compare>(&expr.node)) {
    return text(e->path) + " " + op_text(e->op) + " " + text(e->pattern);
  }
  // The element is a pattern and the container a path, so x in y.z prints as &x in y.z.
  if (const auto* e = std::get_if<ExprAst::In>(&expr.node)) return text(e->element) + " in " + text(e->container);
  // A bracketed value list prints as path in list[v1, v2], which keeps it apart from an In whose
  // container is a path.
  if (const auto* e = std::get_if<ExprAst::InList>(&expr.node)) {
    std::string values;
    for (const auto& value : e->values) values += (values.empty() ? "" : ", ") + text(value);
    return text(e->path) + " in list[" + values + "]";
  }
  // The like pattern is printed raw, without quotes, so x like "a*" prints as x like a*.
  if (const auto* e = std::get_if<ExprAst::Like>(&expr.node)) return text(e->path) + " like " + e->pattern;
  // The owner and the attribute form one path, so principal has email prints as
  // has(principal.email).
  if (const auto* e = std::get_if<ExprAst::Has>(&expr.node)) return "has(" + text(e->path) + ")";
  if (const auto* e = std::get_if<ExprAst::Forall>(&expr.node)) {
    return "forall " + e->variable + " in " + text(e->path) + ": " + text(*e->body);
  }
  if (const auto* e = std::get_if<ExprAst::Exists>(&expr.node)) {
    return "exists " + e->variable + " in " + text(e->path) + ": " + text(*e->body);
  }
  if (const auto* e = std::get_if<ExprAst::IsType>(&expr.node)) return text(e->path) + " is " + e->type_name;
  // An absent qualifier prints as empty, so an unqualified reference would show as ref(:name).
  if (const auto* e = std::get_if<ExprAst::Ref>(&expr.node)) return "ref(" + e->qualifier.value_or("") + ":" + e->name + ")";
  return "?";
}

// Parses the source and prints its single rule's body. Any grammar error or a missing program
// gives <errors>, and a program that is not exactly one rule with a body gives <no single rule>,
// so a failing case shows which stage went wrong.
std::string body_text(std::string_view source) {
  const GrammarParse parsed = parse_grammar(source);
  if (!parsed.errors.empty() || !parsed.program) return "<errors>";
  const lirn::Program ast = parsed.program->to_ast();
  if (ast.rules.size() != 1 || !ast.rules[0].body) return "<no single rule>";
  return text(*ast.rules[0].body);
}

TEST(GrammarToAst, RuleBodies) {
  struct Case {
    std::string_view source;
    std::string_view expected;
  };
  // A bare path as a condition reads as path == true, and a pair of nots cancels. A number past
  // the double range reads as null, and -2e1 prints as the integer -20. As an index, 0 and -1
  // become 0, 1.5 becomes 1 and 1e30 saturates to 18446744073709551615. A path inside brackets
  // becomes a variable named @path: followed by its text.
  const Case cases[] = {
      {"allow r if a or b and c;", "or(a == true, and(b == true, c == true))"},
      {"allow r if a or b or c;", "or(a == true, b == true, c == true)"},
      {"allow r if a or (b or c);", "or(a == true, or(b == true, c == true))"},
      {"allow r if a and b and c or d;", "or(and(a == true, b == true, c == true), d == true)"},
      // `not` takes the one condition after it; a pair cancels.
      {"allow r if not a and b;", "and(not(a == true), b == true)"},
      {"allow r if not not a;", "a == true"},
      {"allow r if forall x in p.items: a or b;", "forall x in p.items: or(a == true, b == true)"},
      {"allow r if exists x in p: x.n >= 1.5;", "exists x in p: x.n >= 1.5"},
      {"allow r if x == 5;", "x == 5"},
      {"allow r if x != -2e1;", "x != -20"},
      {"allow r if x == 1e999;", "x == null"},
      {R"(allow r if x == "a\"b\n";)", R"(x == "a\"b\n")"},
      {"allow r if x == y;", "x == ?y"},
      {"allow r if x == resource.owner;", "x == &resource.owner"},
      {"allow r if x < _ ;", "x < _"},
      {"allow r if x == {a: 1, \"b c\": [true, false, null]};", "x == {a: 1, b c: [true, false, null]}"},
      {R"(allow r if "a" in principal.roles;)", R"("a" in principal.roles)"},
      {"allow r if a.b[0];", "a.b[0] == true"},
      {"allow r if a[0][k].c > 1;", "a[0][$k].c > 1"},
      {"allow r if a.0[-1][1.5][1e30] == 1.;", "a[0][0][1][18446744073709551615] == 1"},
      {"allow r if a[b.c.2] == 1;", "a[$@path:b.c.2] == 1"},
      {"allow r if principal has email;", "has(principal.email)"},
      {"allow r if principal has address.city;", "has(principal.address.city)"},
      {"allow r if has context.email;", "has(context.email)"},
      {"allow r if resource is Document;", "resource is Document"},
      {"allow r if x like \"a*\";", "x like a*"},
      {"allow r if x in [1 \"a\", y];", "x in list[1, \"a\", ?y]"},
      {"allow r if x in y.z;", "&x in y.z"},
      {"allow r if q: name;", "ref(q:name)"},
      {"allow r if context.src isInRange \"10.0.0.0/8\";", "context.src isInRange \"10.0.0.0/8\""},
      {"allow r if principal.roles containsAny [\"a\",\"b\"];", "principal.roles containsAny [\"a\", \"b\"]"},
      {"allow r if context.ip isLoopback _;", "context.ip isLoopback _"},
      {"allow r if x.n greaterThanOrEqual y.m;", "x.n greaterThanOrEqual &y.m"},
  };
  // The trace carries the source, so a failing expectation names the text it came from.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    EXPECT_EQ(body_text(c.source), c.expected);
  }
}

// Prints only the rules and the imports, one per line, so two programs compare equal here when
// those match, whatever their other items hold.
std::string rules_text(const lirn::Program& program) {
  std::string out;
  for (const auto& rule : program.rules) {
    out += std::string(rule.effect == EffectAst::Allow ? "allow " : "deny ") + rule.name;
    if (rule.body) out += " if " + text(*rule.body);
    out += ";\n";
  }
  for (const auto& import : program.imports) out += "import " + import + ";\n";
  return out;
}

// Both readers of one text: every program the compiler's parser accepts is
// read by the grammar without an error and into the same rules. One case
// per kind of text where the two once disagreed.
TEST(GrammarToAst, AcceptsWhatTheParserAcceptsWithTheSameRules) {
  // Every case must also be accepted by Parser::parse_with_tests; a text the compiler refuses
  // stops at the first assertion in the loop, before the grammar is compared.
  const std::string_view cases[] = {
      // Unicode white space between tokens, names in any script.
      "allow\u2003r if\u00a0résumé.größe == 1;",
      "allow if a;",
      "deny;",
      "allow \"my rule\" if a;",
      "allow \"a \\\"quoted\\\" name\";",
      "allow r if has context.email and a has b.c;",
      "allow r if x like \"*.pdf\" or y in [\"a\" \"b\", c,];",
      "allow r if q: name and not not x;",
      "allow r if a[b.c] == 1. and a.0 == a[-3] and a[1.5] == a[99999999999999999999999];",
      "allow r if x == {\"key with space\": 1, k: _};",
      "allow r if x == \"multi\nline\" and y == \"back\\\nslash\";",
      "allow r if x == 1; // a \"quote in a comment",
      "allow r if x == \"http://x\" and y;",
      "allow r if context.src isInRange \"10.0.0.0/8\" and principal.roles containsAll [\"a\"] "
      "and context.ip isIpv4 _ and context.ip isIpv6 _ and context.ip isMulticast _ "
      "and d lessThan e and d lessThanOrEqual e and d greaterThan e;",
      "allow r if forall x in p: x.a == 1 and x.b or exists y in q: y;",
      // An operator word elsewhere is a name.
      "allow lessThan if containsAll.isIpv4 lessThan x.greaterThan;",
      "use schema;\nimport \"a.lirn\";\nimport \"b.lirn\";\nallow r;",
      "mod m { actor U { a String b Long | null, c { d Set } e? Set<String> } } allow r;",
      "mod { resource D in F is T; abstract T; actor A {}; abstract B { x String } }",
      "mod m { action read appliesTo { actor U | V resource D context { } } action \"w\" action x; }",
      "mod m { action \"a\" appliesTo { context { ip String, }, actor U, } };",
      "assert A is a;\nassert B<T, U> if principal.x == 1;\nallow r if A;",
      "test \"t\" { principal \"alice\" resource 5 action [1 2] context null expect allow }",
      "test \"t\" { principal { n: null l: [1, 2,] o: {a: 1 b: {c: true}} } expect { allow r deny s, } }",
      "test \"t\" { expect allow expect deny }",
  };
  for (const std::string_view source : cases) {
    SCOPED_TRACE(source);
    // The compiler's parser runs first, and its error message is shown if it refuses, since
    // comparing the two readers only means something for accepted texts.
    const auto compiled = Parser::parse_with_tests(source);
    ASSERT_TRUE(compiled.has_value()) << compiled.error().message;
    const GrammarParse parsed = parse_grammar(source);
    // The streamed message is built only when the expectation fails, so front() is reached only
    // with a non-empty error list.
    EXPECT_TRUE(parsed.errors.empty()) << parsed.errors.size() << " errors, first at byte "
                                       << parsed.errors.front().start_byte;
    ASSERT_TRUE(parsed.program);
    // Both sides go through rules_text, so rule names, effects, bodies and imports must match,
    // while other items are not compared.
    EXPECT_EQ(rules_text(parsed.program->to_ast()), rules_text(*compiled));
  }
}

// A chain of any length is one flat node: no nesting bound applies.
TEST(GrammarToAst, LongChainsAreFlat) {
  // Builds a0 op a1 op ... a19999 for each operator. Nested nodes would be 20000 levels deep, so a
  // count of 20000 operands on the top node shows that the chain stayed flat.
  for (const std::string_view op : {" or ", " and "}) {
    std::string source = "allow r if a0";
    const int terms = 20000;
    for (int i = 1; i < terms; ++i) source += std::string(op) + "a" + std::to_string(i);
    source += ";";
    const GrammarParse parsed = parse_grammar(source);
    ASSERT_TRUE(parsed.errors.empty());
    ASSERT_TRUE(parsed.program);
    const auto ast = parsed.program->to_ast();
    ASSERT_EQ(ast.rules.size(), 1u);
    // The body is dereferenced without a check; it is present because the rule has an if.
    const auto& body = ast.rules[0].body->node;
    // std::get throws if the top node is not the Or or And that was built.
    const auto count = op == " or " ? std::get<ExprAst::Or>(body).operands.size()
                                    : std::get<ExprAst::And>(body).operands.size();
    EXPECT_EQ(count, static_cast<std::size_t>(terms));
  }
}

TEST(GrammarToAst, ProgramItems) {
  // The items are mixed in order, with use schema after the rules and the test, to show that
  // position does not matter for the flag or the rule order.
  const GrammarParse parsed = parse_grammar(R"(
    allow first;
    import "lib.lirn";
    mod m { actor User { name String, }; };
    assert a if x;
    test "t" { principal { id: "a", } expect allow }
    use schema;
    deny second if y;
  )");
  ASSERT_TRUE(parsed.program);
  EXPECT_TRUE(parsed.errors.empty());
  const lirn::Program ast = parsed.program->to_ast();
  EXPECT_EQ(ast.imports, std::vector<std::string>{"lib.lirn"});
  EXPECT_TRUE(ast.uses_schema);
  ASSERT_EQ(ast.rules.size(), 2u);
  EXPECT_EQ(ast.rules[0].name, "first");
  EXPECT_FALSE(ast.rules[0].body.has_value());
  EXPECT_EQ(ast.rules[1].effect, EffectAst::Deny);
  // Although the text holds a mod, an assert and a test, this conversion leaves modules, asserts
  // and tests empty; only rules, imports and the schema flag are carried.
  EXPECT_TRUE(ast.modules.empty() && ast.asserts.empty() && ast.tests.empty());

  // An empty text still gives a program, with no items, no errors and uses_schema false.
  const GrammarParse empty = parse_grammar("");
  ASSERT_TRUE(empty.program);
  EXPECT_TRUE(empty.errors.empty());
  EXPECT_TRUE(empty.program->items.empty());
  EXPECT_FALSE(empty.program->to_ast().uses_schema);
}

TEST(GrammarRecords, SchemaAndTests) {
  const GrammarParse parsed = parse_grammar(R"(mod shop {
  actor User in Org is Named { tags? Set<Set<String>>, };
  abstract Named { name String, };
  action "read" appliesTo { actor User | Admin | Guest, context { ip String, } };
};
assert owner<T, U> if x;
test "t" { principal { id: "a", n: 2, ok: true, } expect { allow r, deny s, } }
)");
  // The message reads errors[0] only on failure, when the list is not empty.
  ASSERT_TRUE(parsed.errors.empty()) << parsed.errors[0].start_byte;
  ASSERT_TRUE(parsed.program);
  const auto& items = parsed.program->items;
  // Three top-level items: the mod, the assert and the test.
  ASSERT_EQ(items.size(), 3u);
  const ModDef& mod = std::get<TopLevelItem::Mod>(items[0].node).def;
  EXPECT_EQ(mod.name->value, "shop");
  ASSERT_EQ(mod.items.size(), 3u);
  const EntityDef& user = std::get<ModItem::Entity>(mod.items[0].node).def;
  EXPECT_TRUE(std::holds_alternative<EntityKind::Actor>(user.kind.node));
  EXPECT_EQ(user.in_clause->parent, "Org");
  EXPECT_EQ(user.is_clause->trait_name, "Named");
  ASSERT_EQ(user.fields.size(), 1u);
  EXPECT_TRUE(user.fields[0].optional);
  const auto& set = std::get<SchemaTypeRef::SetOf>(user.fields[0].ty.node);
  const auto& inner = std::get<SchemaTypeRef::SetOf>(set.element->node);
  EXPECT_EQ(std::get<SchemaTypeRef::Named>(inner.element->node).name, "String");
  const ActionDef& action = std::get<ModItem::Action>(mod.items[2].node).def;
  // An action name written as a string keeps its quotes in the record.
  EXPECT_EQ(action.name.value, "\"read\"");
  // Two clauses: the actor types list and the context block.
  ASSERT_EQ(action.clauses.size(), 2u);
  const auto& types = std::get<ActionClause::TypesClause>(action.clauses[0].node).clause;
  EXPECT_TRUE(std::holds_alternative<EntityKind::Actor>(types.kind.node));
  EXPECT_EQ(types.types, (std::vector<std::string>{"User", "Admin", "Guest"}));

  const AssertDef& assert_def = std::get<TopLevelItem::Assert>(items[1].node).def.get();
  EXPECT_EQ(assert_def.type_params->first.name, "T");
  EXPECT_EQ(assert_def.type_params->rest.at(0).name, "U");

  const TestBlock& test = std::get<TopLevelItem::Test>(items[2].node).def;
  ASSERT_EQ(test.items.size(), 2u);
  const TestEntity& entity = std::get<TestItem::Entity>(test.items[0].node).entity;
  ASSERT_EQ(entity.fields.size(), 3u);
  // Test numbers are stored as doubles, so n: 2 reads as 2.0.
  EXPECT_EQ(std::get<TestValue::NumberLit>(entity.fields[1].value->node).value, 2.0);
  const ExpectBlock& expect = std::get<TestItem::ExpectBlock>(test.items[1].node).expect;
  ASSERT_EQ(expect.entries.size(), 2u);
  // Expect entries keep their order: allow r first, then deny s.
  EXPECT_EQ(expect.entries[1].name.value, "s");
}

TEST(GrammarRecords, PathHeadSpan) {
  const GrammarParse parsed = parse_grammar("allow r if x;\nallow s if\n  ab.c == 1;");
  ASSERT_TRUE(parsed.program);
  const RuleDef& rule = std::get<TopLevelItem::Rule>(parsed.program->items[1].node).def;
  const Path& path = std::get<Expr::Compare>(rule.body->expr.node).path;
  EXPECT_EQ(path.head.value, "ab");
  EXPECT_EQ(path.head.span, (SourceSpan{27, 29, 3, 3, 3, 5}));
}

// The text a span covers, so the table below reads as the source does.
std::string_view covered(std::string_view text, const SourceSpan& span) {
  // Assumes the span lies within the text; substr throws if the start is past the end.
  return text.substr(span.start_byte, span.end_byte - span.start_byte);
}

TEST(GrammarRecords, SpansCoverTheirText) {
  // Multi-byte letters before every record: spans count bytes, not letters.
  const std::string text =
      "// é 日本 😀\nuse schema;\nmod shop { actor Usér in Org { tags? Set<String>, }; abstract Named { n String, };\n"
      "  action \"read\" appliesTo { actor Usér, } }\n"
      "assert öwns if x; allow \"é r\" if a.b and forall t in resource.tags: t == \"日\";\n"
      "deny;\n"
      "test \"é t\" {\n  expect deny\n}\n";
  // Six items: use, mod, assert, the allow rule, the deny rule and the test.
  const GrammarParse parsed = parse_grammar(text);
  ASSERT_TRUE(parsed.program);
  const auto& items = parsed.program->items;
  ASSERT_EQ(items.size(), 6u);
  const ModDef& mod = std::get<TopLevelItem::Mod>(items[1].node).def;
  const EntityDef& user = std::get<ModItem::Entity>(mod.items.at(0).node).def;
  const AbstractDef& named = std::get<ModItem::Abstract>(mod.items.at(1).node).def;
  const ActionDef& read = std::get<ModItem::Action>(mod.items.at(2).node).def;
  const AssertDef& owns = std::get<TopLevelItem::Assert>(items[2].node).def.get();
  const RuleDef& allow = std::get<TopLevelItem::Rule>(items[3].node).def;
  const RuleDef& deny = std::get<TopLevelItem::Rule>(items[4].node).def;
  const TestBlock& test = std::get<TopLevelItem::Test>(items[5].node).def;
  // The allow body is an and of a.b and the forall, so the forall is operand 1.
  const auto& conjunction = std::get<Expr::And>(allow.body->expr.node);
  const auto& forall = std::get<Expr::Forall>(conjunction.operands.at(1).node);

  struct Case {
    std::string_view what;
    SourceSpan span;
    std::string_view expected;
  };
  // The expected strings hold multi-byte letters, so a span counted in characters would end too
  // early. The entity span stops before its ;, while a field's span takes its trailing comma. For
  // a rule with no name, the header span and the name span are both its keyword.
  const Case cases[] = {
      {"mod", mod.span,
       "mod shop { actor Usér in Org { tags? Set<String>, }; abstract Named { n String, };\n"
       "  action \"read\" appliesTo { actor Usér, } }"},
      {"mod name", mod.name->span, "shop"},
      {"entity", user.span, "actor Usér in Org { tags? Set<String>, }"},
      {"entity name", user.name.span, "Usér"},
      {"field", user.fields.at(0).span, "tags? Set<String>,"},
      {"abstract", named.span, "abstract Named { n String, }"},
      {"abstract name", named.name.span, "Named"},
      {"action", read.span, "action \"read\" appliesTo { actor Usér, }"},
      {"action name", read.name.span, "\"read\""},
      {"assert", owns.span, "assert öwns if x;"},
      {"assert name", owns.name.span, "öwns"},
      {"rule", allow.span, "allow \"é r\" if a.b and forall t in resource.tags: t == \"日\";"},
      {"rule header", header_span(allow), "allow \"é r\""},
      {"rule name", name_span(allow), "\"é r\""},
      {"forall", forall.span, "forall t in resource.tags: t == \"日\""},
      {"forall path", forall.path.span, "resource.tags"},
      {"unnamed rule header", header_span(deny), "deny"},
      {"unnamed rule name", name_span(deny), "deny"},
      {"test", test.span, "test \"é t\" {\n  expect deny\n}"},
      {"test name", test.name.span, "\"é t\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(covered(text, c.span), c.expected);
  }
  // Lines and columns agree with the byte offsets: 1-based, columns in bytes.
  EXPECT_EQ(allow.span.start_line, 5u);
  // The prefix is 18 characters but 19 bytes, since ö takes two, so the expected column is 20.
  EXPECT_EQ(allow.span.start_column, 1u + std::string_view("assert öwns if x; ").size());
}

std::string error_text(const GrammarError& e) {
  switch (e.kind) {
    case GrammarErrorKind::Missing:
      return "Missing " + e.node_kind + " @" + std::to_string(e.start_byte) + "-" + std::to_string(e.end_byte);
    case GrammarErrorKind::Unexpected:
      return "Unexpected @" + std::to_string(e.start_byte) + "-" + std::to_string(e.end_byte);
    case GrammarErrorKind::Extraction:
      return e.record + "." + e.field + ": " + e.reason + " @" + std::to_string(e.start_byte) + "-" +
             std::to_string(e.end_byte);
  }
  // Reached only for a kind value outside the enumerators.
  return "";
}

TEST(GrammarErrors, KindsRangesAndOrder) {
  struct Case {
    std::string_view source;
    std::vector<std::string> expected;
    bool has_program;
  };
  // Missing errors are empty ranges where the token would go: "allow r" is 7 bytes long, so it
  // reports @7-7. An index far past the double range is not an error. A text holding only a
  // comment gives a program and no errors.
  const Case cases[] = {
      {"allow r", {"Missing ; @7-7"}, true},
      // The grammar lets the `;` after a condition (or a bare `if`) go
      // missing and the records report it, at the end of the item, before
      // a comment after it, and in document order among the refusals.
      {"allow r if a", {"Missing ; @12-12"}, true},
      {"assert A if a == 1\nassert B if b", {"Missing ; @18-18", "Missing ; @32-32"}, true},
      {"allow r if a // c\ndeny s;", {"Missing ; @12-12"}, true},
      {"allow r if allow s if;", {"Missing ; @10-10"}, true},
      {"allow r if a == b == c allow s if t;",
       {"Expr :: Compare.extra: another operator after a complete condition; conditions are joined with `and` or "
        "`or` @18-22",
        "Missing ; @22-22"},
       true},
      {"mod { actor User { name } }", {"Unexpected @19-23"}, true},
      {"allow r if (a or ) b;", {"Unexpected @17-18", "Missing ) @20-20"}, true},
      {"allow r if x == 1; allow r if a[1e99999999999];", {}, true},
      {"// allow x;\n", {}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    const GrammarParse parsed = parse_grammar(c.source);
    std::vector<std::string> got;
    for (const auto& e : parsed.errors) got.push_back(error_text(e));
    EXPECT_EQ(got, c.expected);
    EXPECT_EQ(parsed.program.has_value(), c.has_program);
  }
}

// An operator after a complete condition is taken by the grammar (a long
// run of them stays linear) and refused by the records, each where it
// stands: the records alone cannot show it, so a reader that printed them
// would drop it. The compiler's parser refuses every one of these texts too.
TEST(GrammarErrors, ExtraOperandsAreRefusedWhereTheyStand) {
  struct Case {
    std::string_view source;
    std::vector<std::string> refused;  // "record: text of the refused part"
  };
  // A refusal runs from the extra operator to the end of its operand, so a == b == c != d gives
  // two refusals, one for each extra operator.
  const Case cases[] = {
      {"allow r if a == b == c != d;", {"Expr :: Compare: == c", "Expr :: Compare: != d"}},
      {"allow r if a in b in c;", {"Expr :: PathIn: in c"}},
      {"allow r if \"x\" in a in b;", {"Expr :: InExpr: in b"}},
      {"allow r if a in [1] in [2];", {"Expr :: InList: in [2]"}},
      {"allow r if a has b has c;", {"Expr :: Has: has c"}},
      {"allow r if has a has b;", {"Expr :: HasPrefix: has b"}},
      {"allow r if a is T is U;", {"Expr :: IsType: is U"}},
      {"allow r if a like \"x\" like \"y\";", {"Expr :: Like: like \"y\""}},
      {"allow r if q: a: b;", {"Expr :: QualifiedRef: : b"}},
      {"allow r if (a) == (b);", {"Expr :: Group: == (b)"}},
      // Inside a group, a chain and a quantifier; and/or end the extra part.
      {"allow r if (a == b lessThan c and d) or forall x in y: x has z has w;",
       {"Expr :: Compare: lessThan c", "Expr :: Has: has w"}},
      {"assert A if a == b == c; test \"t\" { expect allow }", {"Expr :: Compare: == c"}},
      // A missing `and` before `not`: the `not` with its operand, then the
      // rest of the condition after it, each apart.
      {"allow r if a not b not (c) not;", {"Expr :: Ref: not b", "Expr :: Ref: not (c)", "Expr :: Ref: not"}},
      {"allow r if a == 1 not a == 1;", {"Expr :: Compare: not a", "Expr :: Compare: == 1"}},
      {"allow r if a not not has b is T;", {"Expr :: Ref: not", "Expr :: Ref: not", "Expr :: Ref: has b",
                                              "Expr :: Ref: is T"}},
      // A missing `and` before a path with segments or a group.
      {"allow r if a.b c.d (e);", {"Expr :: Ref: c.d", "Expr :: Ref: (e)"}},
      {"allow r if a == 1 b[0];", {"Expr :: Compare: b[0]"}},
      {"allow r if (a) (b and c) (forall x in y: x or z) == (d or e); deny s if a (b);",
       {"Expr :: Group: (b and c)", "Expr :: Group: (forall x in y: x or z)", "Expr :: Group: == (d or e)",
        "Expr :: Ref: (b)"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    const GrammarParse parsed = parse_grammar(c.source);
    std::vector<std::string> got;
    // Every error here must be an extraction error on the field extra; otherwise the case stops.
    for (const auto& e : parsed.errors) {
      ASSERT_EQ(e.kind, GrammarErrorKind::Extraction);
      EXPECT_EQ(e.field, "extra");
      // The refused text is cut from the source by the error's byte range.
      got.push_back(e.record + ": " + std::string(c.source.substr(e.start_byte, e.end_byte - e.start_byte)));
    }
    EXPECT_EQ(got, c.refused);
    EXPECT_TRUE(parsed.program.has_value());
    // The compiler's parser must refuse each text too, so the grammar refuses nothing that the
    // compiler accepts.
    EXPECT_FALSE(Parser::parse_with_tests(c.source).has_value());
  }
  // After the grammar's own errors, in document order.
  const GrammarParse mixed = parse_grammar("allow r if a == b == c; allow s");
  std::vector<std::string> got;
  for (const auto& e : mixed.errors) got.push_back(error_text(e));
  EXPECT_EQ(got, (std::vector<std::string>{
                     "Missing ; @31-31",
                     "Expr :: Compare.extra: another operator after a complete condition; conditions are joined "
                     "with `and` or `or` @18-22"}));
}

// Hostile nesting must end in a clean error, not a stack overflow, and
// moderate nesting must still convert.
TEST(GrammarErrors, DeepNestingIsBounded) {
  // 100000 nested parentheses: no program, and exactly one extraction error, whose reason tells of
  // nesting too deep.
  const std::size_t depth = 100000;
  std::string deep = "allow r if " + std::string(depth, '(') + "a" + std::string(depth, ')') + ";";
  const GrammarParse parsed = parse_grammar(deep);
  EXPECT_FALSE(parsed.program.has_value());
  ASSERT_EQ(parsed.errors.size(), 1u);
  EXPECT_EQ(parsed.errors[0].kind, GrammarErrorKind::Extraction);
  EXPECT_NE(parsed.errors[0].reason.find("FieldExtraction { message: nesting deeper"), std::string::npos);

  // A text nested as deep as the compiler's parser allows reads without an
  // error, although it takes more than 600 records.
  std::string deepest = "allow r if not (not (x == ";
  for (int i = 0; i < 249; ++i) deepest += "{a: ";
  deepest += "1" + std::string(249, '}') + "));";
  // The compiler's parser accepts this depth, so the grammar must not refuse it.
  ASSERT_TRUE(Parser::parse(deepest).has_value());
  EXPECT_TRUE(parse_grammar(deepest).errors.empty());

  // Each not here is followed by a group, and unlike a bare pair such as not not a, the output
  // keeps them: it starts with not(not(.
  std::string nots = "allow r if ";
  for (int i = 0; i < 100; ++i) nots += "not (";
  nots += "a" + std::string(100, ')') + ";";
  EXPECT_EQ(body_text(nots).substr(0, 8), "not(not(");
}

TEST(GrammarText, StripQuotes) {
  // Removes one pair of quotes only when both ends are quotes. A lone quote and a quote at one end
  // only stay as they are, and escapes inside are left untouched.
  EXPECT_EQ(strip_quotes("\"ab\""), "ab");
  EXPECT_EQ(strip_quotes("\"\""), "");
  EXPECT_EQ(strip_quotes("\""), "\"");
  EXPECT_EQ(strip_quotes("ab\""), "ab\"");
  EXPECT_EQ(strip_quotes(R"("a\"b")"), R"(a\"b)");
}

}  // namespace
}  // namespace lirn::grammar
