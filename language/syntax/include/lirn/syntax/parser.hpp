// The hand-written Lirn parser: recursive descent over the lexer's tokens,
// building the syntax tree and schema declarations of one file. It stops at
// the first error. A `Parser` is a single-use cursor; `parse` and
// `parse_with_tests` are pure and thread-safe.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <tl/expected.hpp>

#include "lirn/syntax/ast.hpp"
#include "lirn/syntax/lexer.hpp"
#include "lirn/syntax/parse_error.hpp"
#include "lirn/syntax/schema.hpp"

namespace lirn {

// Deepest nesting of conditions and patterns (one shared count), of type
// references, and of test values. Deeper input fails with a ParseError
// instead of exhausting the stack.
inline constexpr std::uint32_t kMaxNestingDepth = 256;

class Parser {
 public:
  template <typename T>
  using Result = tl::expected<T, ParseError>;

  // Whole file, test blocks skipped (their braces must balance).
  static Result<Program> parse(std::string_view source);
  // Whole file, test blocks read into `Program::tests`.
  static Result<Program> parse_with_tests(std::string_view source);

 private:
  Result<Program> parse_program(bool with_tests);

  // Productions below the item level.
  Result<ExprAst> parse_expr();
  Result<PathAst> parse_path();
  Result<PatternAst> parse_pattern();
  Result<TypeRef> parse_type_ref();
  Result<FieldDef> parse_field_def();
  Result<Json> parse_test_value();

  // Cursor and machinery. The parser pulls tokens from a lexer over
  // `source` one at a time instead of holding them all (see `parse_source`).
  explicit Parser(std::string_view source);
  static Result<Program> parse_source(std::string_view source, bool with_tests);

  const Spanned& current() const { return current_; }
  bool at(TokenKind kind) const { return current().token.kind == kind; }
  void bump();
  void pull();
  ParseError err(std::string message) const;
  tl::unexpected<ParseError> fail(std::string message) const { return tl::unexpected(err(std::move(message))); }
  std::string found_text() const;  // display text of the current token
  Result<void> expect(TokenKind kind);
  static std::optional<std::string> token_as_ident(const Token& token);
  Result<std::string> expect_ident();
  Result<std::string> expect_ident_or_string();
  std::optional<CompareOpAst> try_parse_op();

  // Conditions, patterns, paths.
  Result<ExprAst> parse_and_expr();
  Result<ExprAst> parse_unary_expr();
  Result<ExprAst> parse_primary();
  Result<ExprAst> parse_quantifier(bool forall);
  Result<ExprAst> parse_path_condition();
  Result<ExprAst> parse_in_rhs(PathAst path);
  Result<PathSegmentAst> parse_bracket_segment();
  Result<PatternAst> parse_pattern_inner();
  Result<PatternAst> parse_object_pattern();
  Result<PatternAst> parse_array_pattern();
  Result<TypeRef> parse_type_ref_inner();
  Result<std::vector<FieldDef>> parse_fields_until_rbrace();

  // Items.
  Result<void> parse_use_and_imports(Program& program);
  Result<RuleAst> parse_rule();
  Result<ModuleDef> parse_module();
  Result<void> parse_module_item(ModuleDef& module);
  Result<EntityDef> parse_entity_def();
  Result<AbstractDef> parse_abstract_def();
  Result<ActionDef> parse_action_def();
  Result<ActionAppliesTo> parse_action_applies_to();
  Result<AssertDef> parse_assert();
  Result<void> parse_test_start(std::string& name);
  Result<void> skip_test_body();
  Result<TestDef> parse_test_body(std::string name);
  Result<ExpectedOutcome> parse_expected_outcome();
  Result<TestEntity> parse_test_entity();
  Result<Json> parse_test_value_inner();

  // The lexer, the current token, and the first lexical error met (after
  // which the parser sees the end of input).
  Lexer lexer_;
  Spanned current_;
  std::optional<LexError> lex_error_;
  std::uint32_t depth_ = 0;        // conditions and patterns
  std::uint32_t type_depth_ = 0;   // type references
  std::uint32_t value_depth_ = 0;  // test values
};

}  // namespace lirn
