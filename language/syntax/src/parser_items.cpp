// The file level of the hand-written parser: entry points, `use schema`,
// imports, rules, `mod` blocks, asserts and inline test blocks.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "lirn/syntax/numbers.hpp"
#include "lirn/syntax/parser.hpp"
#include "parser_internal.hpp"

namespace lirn {
namespace {

using parser_detail::DepthGuard;

// Drives the parsing of a whole source text: parse_source builds a Parser, runs parse_program, and
// then settles whether a lexical or a syntax error is reported. parse_program reads an optional
// `use schema;` and the imports, then loops over top-level items until Eof, dispatching on the
// first token to rules, mod blocks, asserts and test blocks. Rule and assert bodies, field lists
// and test values lean on the condition, type and field productions of the expression half. Every
// test block is opened the same way, then either built into a TestDef or skipped by brace
// counting, depending on with_tests.
std::string lower_effect_name(EffectAst effect) { return effect == EffectAst::Allow ? "allow" : "deny"; }

// A lexical error carries its own position but no token.
ParseError from_lex_error(LexError lex) {
  return ParseError{std::move(lex.message), lex.line, lex.column, std::nullopt};
}

}  // namespace

// Lexing and parsing run interleaved, so the tokens of a large file are
// never held all at once. The result is what lexing the whole file first
// would give: a lexical error anywhere in the file wins over a syntax error
// before it, so a failed parse still lexes the rest of the input.
Parser::Result<Program> Parser::parse_source(std::string_view source, bool with_tests) {
  Parser parser(source);
  auto result = parser.parse_program(with_tests);
  // Checked before the result. A lexical error turns the rest of the input into Eof, so
  // parse_program may even succeed on the truncated tokens, and the lexical error must still win.
  if (parser.lex_error_) return tl::unexpected(from_lex_error(std::move(*parser.lex_error_)));
  if (!result) {
    // Runs only after a syntax error. The lexer is drained from where the parser stopped, and the
    // first lexical error met replaces the syntax error; reaching Eof keeps the syntax error.
    for (;;) {
      auto next = parser.lexer_.next_spanned();
      if (!next) return tl::unexpected(from_lex_error(std::move(next.error())));
      if (next->token.is(TokenKind::Eof)) break;
    }
  }
  return result;
}

// Test blocks are checked for a name and then skipped, never built.
Parser::Result<Program> Parser::parse(std::string_view source) { return parse_source(source, false); }

Parser::Result<Program> Parser::parse_with_tests(std::string_view source) {
  return parse_source(source, true);
}

Parser::Result<Program> Parser::parse_program(bool with_tests) {
  Program program;
  // The header is read once, so a later import reaches the Import case below and a later `use`
  // reaches the default error.
  LIRN_CHECK(parse_use_and_imports(program));
  for (;;) {
    switch (current().token.kind) {
      case TokenKind::Eof: return program;
      case TokenKind::Allow:
      case TokenKind::Deny: {
        LIRN_TRY(RuleAst rule, parse_rule());
        program.rules.push_back(std::move(rule));
        break;
      }
      case TokenKind::Mod: {
        LIRN_TRY(ModuleDef module, parse_module());
        program.modules.push_back(std::move(module));
        break;
      }
      case TokenKind::Assert: {
        LIRN_TRY(AssertDef assert_def, parse_assert());
        program.asserts.push_back(std::move(assert_def));
        break;
      }
      case TokenKind::Test: {
        std::string name;
        // Runs in both modes, so a test with a missing or empty name fails even when tests are not
        // wanted.
        LIRN_CHECK(parse_test_start(name));
        if (!with_tests) {
          LIRN_CHECK(skip_test_body());
          break;
        }
        LIRN_TRY(TestDef test, parse_test_body(std::move(name)));
        program.tests.push_back(std::move(test));
        break;
      }
      // An import after the header gets its own message rather than the generic one.
      case TokenKind::Import:
        return fail(
            "import statements must appear at the top of the file, before rules and other "
            "declarations");
      default:
        return fail("Expected 'allow', 'deny', 'mod', 'assert', or 'test', found " + found_text());
    }
  }
}

// `use schema;` only as the very first statement, then the imports.
Parser::Result<void> Parser::parse_use_and_imports(Program& program) {
  // `use` must be followed by `schema;`, and it is accepted only before the first import.
  if (at(TokenKind::Use)) {
    bump();
    LIRN_CHECK(expect(TokenKind::Schema));
    LIRN_CHECK(expect(TokenKind::Semicolon));
    program.uses_schema = true;
  }
  while (at(TokenKind::Import)) {
    bump();
    if (!at(TokenKind::String)) return fail("Expected string path after 'import', found " + found_text());
    std::string path = current().token.text;
    bump();
    // The string is consumed before the emptiness check, so `import "";` is refused.
    if (path.empty()) return fail("Import path must not be empty");
    LIRN_CHECK(expect(TokenKind::Semicolon));
    program.imports.push_back(std::move(path));
  }
  return {};
}

// ---- rules -----------------------------------------------------------------

Parser::Result<RuleAst> Parser::parse_rule() {
  RuleAst rule;
  // The effect is read before bump consumes the keyword.
  rule.effect = at(TokenKind::Allow) ? EffectAst::Allow : EffectAst::Deny;
  bump();
  // A name is optional: `allow if x;` is named allow and `deny;` is named deny, because
  // lower_effect_name supplies the default.
  switch (current().token.kind) {
    case TokenKind::Actor:
    case TokenKind::Resource:
    case TokenKind::Action:
    case TokenKind::Ident:
    case TokenKind::String: {
      LIRN_TRY(rule.name, expect_ident_or_string());
      // A quoted name can be empty, so it is refused here.
      if (rule.name.empty()) return fail("Rule name must not be empty");
      break;
    }
    default: rule.name = lower_effect_name(rule.effect);
  }
  // Without `if` the rule has no body, and only the semicolon follows.
  if (at(TokenKind::If)) {
    bump();
    LIRN_TRY(rule.body, parse_expr());
  }
  LIRN_CHECK(expect(TokenKind::Semicolon));
  return rule;
}

// ---- mod blocks ------------------------------------------------------------

Parser::Result<ModuleDef> Parser::parse_module() {
  LIRN_CHECK(expect(TokenKind::Mod));
  ModuleDef module;
  // An anonymous `mod { … }` is allowed; the name is read only when no brace follows.
  if (!at(TokenKind::LBrace)) {
    LIRN_TRY(module.name, expect_ident());
  }
  LIRN_CHECK(expect(TokenKind::LBrace));
  // Semicolons between items are optional. At Eof parse_module_item fails, which ends the loop.
  while (!at(TokenKind::RBrace)) {
    LIRN_CHECK(parse_module_item(module));
    if (at(TokenKind::Semicolon)) bump();
  }
  LIRN_CHECK(expect(TokenKind::RBrace));
  if (at(TokenKind::Semicolon)) bump();
  return module;
}

Parser::Result<void> Parser::parse_module_item(ModuleDef& module) {
  switch (current().token.kind) {
    case TokenKind::Actor:
    case TokenKind::Resource: {
      LIRN_TRY(EntityDef entity, parse_entity_def());
      module.entities.push_back(std::move(entity));
      return {};
    }
    case TokenKind::Abstract: {
      LIRN_TRY(AbstractDef abstract_def, parse_abstract_def());
      module.abstracts.push_back(std::move(abstract_def));
      return {};
    }
    case TokenKind::Action: {
      LIRN_TRY(ActionDef action, parse_action_def());
      module.actions.push_back(std::move(action));
      return {};
    }
    default:
      return fail("Expected 'actor', 'resource', 'action', or 'abstract' in mod block, found " +
                  found_text());
  }
}

// (`actor` | `resource`) Name [in Parent] [is Trait] [{ fields }]
Parser::Result<EntityDef> Parser::parse_entity_def() {
  EntityDef entity;
  // Each entity takes at most one `in` parent and one `is` trait here, though both are kept as
  // lists. The order is fixed: in, then is, then braces.
  entity.kind = at(TokenKind::Actor) ? SchemaEntityKind::Actor : SchemaEntityKind::Resource;
  bump();
  LIRN_TRY(entity.name, expect_ident());
  if (at(TokenKind::In)) {
    bump();
    LIRN_TRY(std::string parent, expect_ident());
    entity.parents.push_back(std::move(parent));
  }
  if (at(TokenKind::Is)) {
    bump();
    LIRN_TRY(std::string trait, expect_ident());
    entity.traits.push_back(std::move(trait));
  }
  if (at(TokenKind::LBrace)) {
    bump();
    LIRN_TRY(entity.fields, parse_fields_until_rbrace());
    LIRN_CHECK(expect(TokenKind::RBrace));
  }
  return entity;
}

Parser::Result<AbstractDef> Parser::parse_abstract_def() {
  LIRN_CHECK(expect(TokenKind::Abstract));
  AbstractDef abstract_def;
  LIRN_TRY(abstract_def.name, expect_ident());
  if (at(TokenKind::LBrace)) {
    bump();
    LIRN_TRY(abstract_def.fields, parse_fields_until_rbrace());
    LIRN_CHECK(expect(TokenKind::RBrace));
  }
  return abstract_def;
}

Parser::Result<ActionDef> Parser::parse_action_def() {
  LIRN_CHECK(expect(TokenKind::Action));
  ActionDef action;
  LIRN_TRY(action.name, expect_ident_or_string());
  if (action.name.empty()) return fail("Action name must not be empty");
  // `appliesTo` is an ordinary identifier matched by its text, not a keyword; any other word after
  // the name is left for the module loop.
  if (at(TokenKind::Ident) && current().token.text == "appliesTo") {
    bump();
    LIRN_TRY(action.applies_to, parse_action_applies_to());
  }
  return action;
}

Parser::Result<ActionAppliesTo> Parser::parse_action_applies_to() {
  LIRN_CHECK(expect(TokenKind::LBrace));
  ActionAppliesTo applies_to;
  while (!at(TokenKind::RBrace)) {
    if (at(TokenKind::Actor) || at(TokenKind::Resource)) {
      // The target list is chosen before bump moves past the keyword. `actor A | B, resource R`
      // puts A and B in actors and R in resources; repeated entries add to the same lists.
      auto& names = at(TokenKind::Actor) ? applies_to.actors : applies_to.resources;
      bump();
      LIRN_TRY(std::string first, expect_ident());
      names.push_back(std::move(first));
      while (at(TokenKind::Pipe)) {
        bump();
        LIRN_TRY(std::string next, expect_ident());
        names.push_back(std::move(next));
      }
    } else if (at(TokenKind::Ident) && current().token.text == "context") {
      bump();
      LIRN_CHECK(expect(TokenKind::LBrace));
      LIRN_TRY(std::vector<FieldDef> fields, parse_fields_until_rbrace());
      LIRN_CHECK(expect(TokenKind::RBrace));
      // A second context block replaces the first.
      applies_to.context = std::move(fields);
    } else {
      return fail("Expected 'actor', 'resource', or 'context' in appliesTo block, found " +
                  found_text());
    }
    // Entries may be separated by commas or not.
    if (at(TokenKind::Comma)) bump();
  }
  LIRN_CHECK(expect(TokenKind::RBrace));
  return applies_to;
}

// ---- asserts ---------------------------------------------------------------

Parser::Result<AssertDef> Parser::parse_assert() {
  LIRN_CHECK(expect(TokenKind::Assert));
  LIRN_TRY(std::string name, expect_ident());
  std::vector<std::string> type_params;
  // Type parameters are written `<T, U>`: at least one name, with commas required between them.
  if (at(TokenKind::Lt)) {
    bump();
    for (;;) {
      LIRN_TRY(std::string param, expect_ident());
      type_params.push_back(std::move(param));
      if (!at(TokenKind::Comma)) break;
      bump();
    }
    LIRN_CHECK(expect(TokenKind::Gt));
  }
  if (!at(TokenKind::If) && !at(TokenKind::Is)) return fail("Expected 'if' or 'is' after assert name");
  // `if` and `is` are consumed alike; nothing records which one was written.
  bump();
  LIRN_TRY(ExprAst body, parse_expr());
  LIRN_CHECK(expect(TokenKind::Semicolon));
  return AssertDef{std::move(name), std::move(type_params), std::move(body)};
}

// ---- test blocks -----------------------------------------------------------

// `test "name" {`, shared by both modes.
Parser::Result<void> Parser::parse_test_start(std::string& name) {
  LIRN_CHECK(expect(TokenKind::Test));
  if (!at(TokenKind::String)) return fail("Expected test name string, found " + found_text());
  // The name must be a non-empty string literal, and the opening brace is consumed here, which
  // both body readers rely on.
  if (current().token.text.empty()) return fail("Test name must not be empty");
  name = current().token.text;
  bump();
  return expect(TokenKind::LBrace);
}

// Without tests requested a block is skipped by balancing braces.
Parser::Result<void> Parser::skip_test_body() {
  // Starts at one because parse_test_start has already consumed the opening brace. Braces inside a
  // string literal are part of one String token, so they are not counted.
  std::size_t open = 1;
  while (open > 0) {
    if (at(TokenKind::LBrace)) {
      ++open;
    } else if (at(TokenKind::RBrace)) {
      --open;
    } else if (at(TokenKind::Eof)) {
      // A lexical error also shows up here as Eof; parse_source then reports the lexical error
      // instead.
      return fail("Unexpected EOF inside test block");
    }
    bump();
  }
  return {};
}

Parser::Result<TestDef> Parser::parse_test_body(std::string name) {
  std::vector<TestEntity> entities;
  std::optional<ExpectedOutcome> expected;
  // Entities and `expect` clauses may come in any order.
  while (!at(TokenKind::RBrace)) {
    if (at(TokenKind::Expect)) {
      bump();
      LIRN_TRY(expected, parse_expected_outcome());  // a later `expect` replaces an earlier one
    } else {
      LIRN_TRY(TestEntity entity, parse_test_entity());
      entities.push_back(std::move(entity));
    }
  }
  LIRN_CHECK(expect(TokenKind::RBrace));
  // Checked after the closing brace, so an unterminated block reports the brace error first.
  if (!expected) return fail("Test block missing 'expect allow' or 'expect deny'");
  return TestDef{std::move(name), std::move(entities), std::move(*expected)};
}

// g++ 12 at -O1 (the sanitizer builds) reads the move of the result's
// variant below as a read of its other, unset alternative: a false
// maybe-uninitialized warning.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
Parser::Result<ExpectedOutcome> Parser::parse_expected_outcome() {
  // There are two forms: `expect allow` gives the overall decision, and `expect { allow r1, deny
  // r2 }` names the outcome of each rule.
  if (at(TokenKind::Allow) || at(TokenKind::Deny)) {
    const EffectAst effect = at(TokenKind::Allow) ? EffectAst::Allow : EffectAst::Deny;
    bump();
    return ExpectedOutcome{ExpectedOutcome::Overall{effect}};
  }
  if (!at(TokenKind::LBrace)) {
    return fail("Expected 'allow', 'deny', or '{' after 'expect', found " + found_text());
  }
  bump();
  ExpectedOutcome::PerRule per_rule;
  while (!at(TokenKind::RBrace)) {
    if (!at(TokenKind::Allow) && !at(TokenKind::Deny)) {
      return fail("Expected 'allow' or 'deny' in expect block, found " + found_text());
    }
    const EffectAst effect = at(TokenKind::Allow) ? EffectAst::Allow : EffectAst::Deny;
    bump();
    LIRN_TRY(std::string rule_name, expect_ident());
    // Pairs keep their source order; commas between them are optional.
    per_rule.rules.emplace_back(effect, std::move(rule_name));
    if (at(TokenKind::Comma)) bump();
  }
  LIRN_CHECK(expect(TokenKind::RBrace));
  return ExpectedOutcome{std::move(per_rule)};
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

// `name { key: value, … }` or the shorthand `name value` (field "id").
Parser::Result<TestEntity> Parser::parse_test_entity() {
  TestEntity entity;
  LIRN_TRY(entity.name, expect_ident());
  // Shorthand example: `user "alice"` gives fields [("id", "alice")] with shorthand set.
  if (!at(TokenKind::LBrace)) {
    LIRN_TRY(Json value, parse_test_value());
    entity.fields.emplace_back("id", std::move(value));
    entity.shorthand = true;
    return entity;
  }
  bump();
  while (!at(TokenKind::RBrace)) {
    LIRN_TRY(std::string key, expect_ident());
    LIRN_CHECK(expect(TokenKind::Colon));
    LIRN_TRY(Json value, parse_test_value());
    // Fields go into a list in source order, so a key repeated at this level is kept twice, unlike
    // keys inside a nested object value.
    entity.fields.emplace_back(std::move(key), std::move(value));
    if (at(TokenKind::Comma)) bump();
  }
  LIRN_CHECK(expect(TokenKind::RBrace));
  return entity;
}

Parser::Result<Json> Parser::parse_test_value() {
  // value_depth_ counts only test values, separately from the condition and type counters.
  DepthGuard level(value_depth_);
  if (value_depth_ > kMaxNestingDepth) return fail("Value nesting depth exceeded (max 256)");
  return parse_test_value_inner();
}

// Numbers in test values mean what they mean in a rule's pattern, so a test
// value `5` equals the rule's literal `5`; object keys are identifiers and
// a repeated key replaces the earlier value.
Parser::Result<Json> Parser::parse_test_value_inner() {
  // Each case reads the token before bump replaces it.
  const Token& token = current().token;
  switch (token.kind) {
    case TokenKind::String: {
      Json value(token.text);
      bump();
      return value;
    }
    case TokenKind::Number: {
      Json value = number_literal(token.number);
      bump();
      return value;
    }
    case TokenKind::True: bump(); return Json(true);
    case TokenKind::False: bump(); return Json(false);
    case TokenKind::Null: bump(); return Json(nullptr);
    case TokenKind::LBrace: {
      bump();
      Json object = Json::object();
      // Keys go through expect_ident, so a quoted key is refused.
      while (!at(TokenKind::RBrace)) {
        LIRN_TRY(std::string key, expect_ident());
        LIRN_CHECK(expect(TokenKind::Colon));
        LIRN_TRY(Json value, parse_test_value());
        object[key] = std::move(value);
        if (at(TokenKind::Comma)) bump();
      }
      LIRN_CHECK(expect(TokenKind::RBrace));
      return object;
    }
    case TokenKind::LBracket: {
      bump();
      Json array = Json::array();
      // Commas are optional and a trailing one is allowed, because the loop stops at `]` either
      // way.
      while (!at(TokenKind::RBracket)) {
        LIRN_TRY(Json value, parse_test_value());
        array.push_back(std::move(value));
        if (at(TokenKind::Comma)) bump();
      }
      LIRN_CHECK(expect(TokenKind::RBracket));
      return array;
    }
    default: return fail("Expected value in test entity, found " + found_text());
  }
}

}  // namespace lirn
