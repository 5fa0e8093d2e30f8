// Parser machinery and the productions below the item level: conditions,
// patterns, paths, type references and field declarations.
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "lirn/syntax/keywords.hpp"
#include "lirn/syntax/numbers.hpp"
#include "lirn/syntax/parser.hpp"
#include "parser_internal.hpp"

namespace lirn {
namespace {

using parser_detail::DepthGuard;

// Turns the token stream into condition, pattern, path and type trees by recursive descent over a
// single current token. bump and pull advance through the lexer, drop comments, and turn a lexical
// error into a stored error plus an Eof, so every production stops at the same end marker.
// Conditions descend from parse_expr (or) through parse_and_expr and parse_unary_expr to
// parse_primary, which hands conditions that start with a path to parse_path_condition. Paths and
// patterns are shared leaves of that descent. depth_ caps recursion for conditions and patterns
// together, and type_depth_ caps it for types, each raised by a DepthGuard.
constexpr const char* kExprDepthMessage = "Expression nesting depth exceeded (max 256)";

// Request roots that stay paths when they appear alone as a pattern.
bool is_root_name(const std::string& name) {
  // Only these five names count; any other lone identifier used as a pattern becomes a capture in
  // parse_pattern_inner.
  return name == "principal" || name == "action" || name == "resource" || name == "context" ||
         name == "actor";
}

// Wraps one operand in a Not node; parse_unary_expr calls it only for an odd run of `not`.
ExprAst make_not(ExprAst operand) { return ExprAst{ExprAst::Not{Box<ExprAst>(std::move(operand))}}; }

}  // namespace

// ---- machinery -------------------------------------------------------------

namespace {
// Past the last token the parser sees an Eof with no position.
const Spanned kPastEnd{Token(TokenKind::Eof), 0, 0};
}  // namespace

// Pulls the first token at once, so current_ holds a real token before any production looks at it.
Parser::Parser(std::string_view source) : lexer_(source) { pull(); }

void Parser::bump() {
  // Once Eof is current the lexer is not asked again. Every further bump leaves an Eof at position
  // 0, 0, so loops that stop at Eof, or fail on it, cannot run past the input.
  if (current_.token.is(TokenKind::Eof)) {
    current_ = kPastEnd;
    return;
  }
  pull();
}

// The next token other than a comment. A lexical error ends the input: it
// is kept and reported in place of whatever the parser makes of the rest.
void Parser::pull() {
  // Comments are dropped here, so no production ever sees one.
  for (;;) {
    auto next = lexer_.next_spanned();
    if (!next) {
      // The error is stored rather than returned. The parser sees only an Eof and winds down, and
      // the entry point reports this error in place of its result.
      lex_error_ = std::move(next.error());
      current_ = kPastEnd;
      return;
    }
    if (next->token.is(TokenKind::Comment)) continue;
    current_ = std::move(*next);
    return;
  }
}

// Position and token both come from the current token, so an error points at what was found rather
// than at what was expected.
ParseError Parser::err(std::string message) const {
  const Spanned& here = current();
  return ParseError{std::move(message), here.line, here.column, here.token};
}

std::string Parser::found_text() const { return display_text(current().token); }

// The token is consumed only on a match; on a mismatch it stays current, so the error message can
// show it.
Parser::Result<void> Parser::expect(TokenKind kind) {
  if (at(kind)) {
    bump();
    return {};
  }
  return fail("Expected " + display_text(Token(kind)) + ", found " + found_text());
}

// Four keywords double as identifiers, so `resource.owner` or a field named `action` parse as
// names; other keywords do not.
std::optional<std::string> Parser::token_as_ident(const Token& token) {
  switch (token.kind) {
    case TokenKind::Ident: return token.text;
    case TokenKind::Schema: return std::string("schema");
    case TokenKind::Actor: return std::string("actor");
    case TokenKind::Resource: return std::string("resource");
    case TokenKind::Action: return std::string("action");
    default: return std::nullopt;
  }
}

Parser::Result<std::string> Parser::expect_ident() {
  auto name = token_as_ident(current().token);
  if (!name) return fail("Expected identifier, found " + found_text());
  bump();
  return std::move(*name);
}

// A string is taken as written, so an empty name can come back; callers that forbid empty names
// check afterwards.
Parser::Result<std::string> Parser::expect_ident_or_string() {
  if (at(TokenKind::String)) {
    std::string text = current().token.text;
    bump();
    return text;
  }
  auto name = token_as_ident(current().token);
  if (!name) return fail("Expected identifier or string, found " + found_text());
  bump();
  return std::move(*name);
}

// Symbols map directly, and an identifier counts only if find_operator_word knows it. Nothing is
// consumed when no operator matches, so the caller can go on to test `like`, `in` and the other
// clauses.
std::optional<CompareOpAst> Parser::try_parse_op() {
  std::optional<CompareOpAst> op;
  switch (current().token.kind) {
    case TokenKind::EqEq: op = CompareOpAst::Eq; break;
    case TokenKind::NotEq: op = CompareOpAst::Ne; break;
    case TokenKind::Lt: op = CompareOpAst::Lt; break;
    case TokenKind::Gt: op = CompareOpAst::Gt; break;
    case TokenKind::LtEq: op = CompareOpAst::Le; break;
    case TokenKind::GtEq: op = CompareOpAst::Ge; break;
    case TokenKind::Ident: {
      const OperatorWord* word = find_operator_word(current().token.text);
      if (!word) return std::nullopt;
      op = word->op;
      break;
    }
    default: return std::nullopt;
  }
  bump();
  return op;
}

// ---- conditions ------------------------------------------------------------

Parser::Result<ExprAst> Parser::parse_expr() {
  // The guard raises depth_ before the check and lowers it on every return, error paths included.
  // Parentheses and quantifier bodies re-enter here, so each nested group costs one level.
  DepthGuard level(depth_);
  if (depth_ > kMaxNestingDepth) return fail(kExprDepthMessage);
  LIRN_TRY(ExprAst first, parse_and_expr());
  // A single operand is returned as is, so `a and b` yields an And node rather than an Or of one
  // operand. `a or b and c` gives Or[a, And[b, c]], because and binds tighter.
  if (!at(TokenKind::Or)) return first;
  std::vector<ExprAst> operands;
  operands.push_back(std::move(first));
  while (at(TokenKind::Or)) {
    bump();
    LIRN_TRY(ExprAst next, parse_and_expr());
    operands.push_back(std::move(next));
  }
  return ExprAst{ExprAst::Or{std::move(operands)}};
}

Parser::Result<ExprAst> Parser::parse_and_expr() {
  LIRN_TRY(ExprAst first, parse_unary_expr());
  if (!at(TokenKind::And)) return first;
  std::vector<ExprAst> operands;
  operands.push_back(std::move(first));
  while (at(TokenKind::And)) {
    bump();
    LIRN_TRY(ExprAst next, parse_unary_expr());
    operands.push_back(std::move(next));
  }
  return ExprAst{ExprAst::And{std::move(operands)}};
}

// A run of `not` counts as one nesting level and cancels in pairs.
Parser::Result<ExprAst> Parser::parse_unary_expr() {
  // Example: `not not not x` counts 3, takes one level and yields Not(x); `not not x` yields x
  // itself.
  std::size_t nots = 0;
  while (at(TokenKind::Not)) {
    bump();
    ++nots;
  }
  // With no `not`, no nesting level is taken here.
  if (nots == 0) return parse_primary();
  DepthGuard level(depth_);
  if (depth_ > kMaxNestingDepth) return fail(kExprDepthMessage);
  LIRN_TRY(ExprAst inner, parse_primary());
  if (nots % 2 == 0) return inner;
  return make_not(std::move(inner));
}

Parser::Result<ExprAst> Parser::parse_primary() {
  switch (current().token.kind) {
    // Parentheses only group; no node records them.
    case TokenKind::LParen: {
      bump();
      LIRN_TRY(ExprAst inner, parse_expr());
      LIRN_CHECK(expect(TokenKind::RParen));
      return inner;
    }
    case TokenKind::Has: {
      bump();
      LIRN_TRY(PathAst path, parse_path());
      return ExprAst{ExprAst::Has{std::move(path)}};
    }
    // The flag picks forall or exists; parse_quantifier consumes the keyword itself.
    case TokenKind::Forall: return parse_quantifier(true);
    case TokenKind::Exists: return parse_quantifier(false);
    case TokenKind::String:
    case TokenKind::Number:
    case TokenKind::True:
    case TokenKind::False:
    case TokenKind::Null:
    case TokenKind::LBrace:
    case TokenKind::LBracket:
    case TokenKind::Underscore: {
      // A value on the left: `"admin" in principal.roles`.
      LIRN_TRY(PatternAst element, parse_pattern());
      // A leading literal, object, array or `_` can only be the element of an `in` test, so `in`
      // must come next and the right side must be a path.
      LIRN_CHECK(expect(TokenKind::In));
      LIRN_TRY(PathAst container, parse_path());
      return ExprAst{ExprAst::In{std::move(container), std::move(element)}};
    }
    // Anything else, including the keywords that double as identifiers, has to start a path.
    default: return parse_path_condition();
  }
}

Parser::Result<ExprAst> Parser::parse_quantifier(bool forall) {
  bump();
  // Only a plain identifier can name the bound variable; the keywords that token_as_ident accepts
  // elsewhere are refused here.
  if (!at(TokenKind::Ident)) {
    return fail(std::string("Expected variable name in ") + (forall ? "forall" : "exists") +
                ", found " + found_text());
  }
  std::string variable = current().token.text;
  bump();
  LIRN_CHECK(expect(TokenKind::In));
  LIRN_TRY(PathAst path, parse_path());
  LIRN_CHECK(expect(TokenKind::Colon));
  // The body reaches as far as a full condition does, so in `forall x in p: a or b` both a and b
  // are in the body.
  LIRN_TRY(ExprAst body, parse_expr());
  if (forall) return ExprAst{ExprAst::Forall{std::move(variable), std::move(path), std::move(body)}};
  return ExprAst{ExprAst::Exists{std::move(variable), std::move(path), std::move(body)}};
}

// A condition that starts with a path: a comparison, `like`, `in`, `has`,
// a qualified reference `q: n`, `is`, or the bare path meaning "is true".
Parser::Result<ExprAst> Parser::parse_path_condition() {
  LIRN_TRY(PathAst path, parse_path());
  // Comparison operators are tried first, operator words included, so an identifier that
  // find_operator_word knows is always read as an operator and never as the start of a later
  // clause.
  if (auto op = try_parse_op()) {
    LIRN_TRY(PatternAst pattern, parse_pattern());
    return ExprAst{ExprAst::Compare{std::move(path), std::move(pattern), *op}};
  }
  switch (current().token.kind) {
    case TokenKind::Like: {
      bump();
      // Only a string literal may follow `like`, and its text is kept raw as the glob.
      if (!at(TokenKind::String)) return fail("Expected string pattern after 'like'");
      std::string glob = current().token.text;
      bump();
      return ExprAst{ExprAst::Like{std::move(path), std::move(glob)}};
    }
    case TokenKind::In: bump(); return parse_in_rhs(std::move(path));
    case TokenKind::Has: {
      bump();
      LIRN_TRY(PathAst rest, parse_path());
      // `a.b has c.d` becomes a Has of the single path a.b.c.d.
      for (auto& segment : rest.segments) path.segments.push_back(std::move(segment));
      return ExprAst{ExprAst::Has{std::move(path)}};
    }
    case TokenKind::Colon: {
      // Only a one-segment head such as `q` can qualify a reference. A longer path falls through
      // to the bare-path case and leaves the colon for the caller.
      if (path.segments.size() != 1) break;
      bump();
      LIRN_TRY(std::string name, expect_ident());
      // parse_path always makes its first segment a Field, so this alternative is present. `q: n`
      // yields a Ref with name n and qualifier q.
      auto& qualifier = std::get<PathSegmentAst::Field>(path.segments.front().node).name;
      return ExprAst{ExprAst::Ref{std::move(name), std::move(qualifier)}};
    }
    case TokenKind::Is: {
      bump();
      LIRN_TRY(std::string type_name, expect_ident());
      return ExprAst{ExprAst::IsType{std::move(path), std::move(type_name)}};
    }
    default: break;
  }
  // A bare path, or one followed by anything not matched above, means `path == true`.
  return ExprAst{ExprAst::Compare{std::move(path), PatternAst{PatternAst::Literal{Json(true)}},
                                  CompareOpAst::Eq}};
}

// After `path in`: a list of values, or a second path holding the first.
Parser::Result<ExprAst> Parser::parse_in_rhs(PathAst path) {
  // `x in p.q` yields an In with container p.q and element PathRef x, the same node shape that
  // parse_primary builds for a literal on the left.
  if (!at(TokenKind::LBracket)) {
    LIRN_TRY(PathAst container, parse_path());
    return ExprAst{ExprAst::In{std::move(container), PatternAst{PatternAst::PathRef{std::move(path)}}}};
  }
  bump();
  std::vector<PatternAst> values;
  // Example: `role in ["a", "b"]` yields InList(role, ["a", "b"]). Commas are optional and a
  // trailing one is allowed; at Eof parse_pattern fails, which ends the loop.
  while (!at(TokenKind::RBracket)) {
    LIRN_TRY(PatternAst value, parse_pattern());
    values.push_back(std::move(value));
    if (at(TokenKind::Comma)) bump();
  }
  LIRN_CHECK(expect(TokenKind::RBracket));
  return ExprAst{ExprAst::InList{std::move(path), std::move(values)}};
}

// ---- paths -----------------------------------------------------------------

Parser::Result<PathAst> Parser::parse_path() {
  // The head may be one of the keywords that token_as_ident accepts, so `resource.owner` starts
  // with a Field named resource.
  auto head = token_as_ident(current().token);
  if (!head) return fail("Expected path identifier");
  bump();
  PathAst path;
  path.segments.push_back(PathSegmentAst{PathSegmentAst::Field{std::move(*head)}});
  for (;;) {
    if (at(TokenKind::Dot)) {
      bump();
      if (auto name = token_as_ident(current().token)) {
        bump();
        // Built in place: moving a temporary segment in here makes GCC 12
        // warn, wrongly, that the variant's other alternative may be unset.
        path.segments.emplace_back().node.emplace<PathSegmentAst::Field>(PathSegmentAst::Field{std::move(*name)});
      } else if (at(TokenKind::Number)) {
        // number_to_index reads the token before bump replaces it.
        path.segments.push_back(PathSegmentAst{PathSegmentAst::Index{number_to_index(current().token.number)}});
        bump();
      } else {
        return fail("Expected field name after dot");
      }
    } else if (at(TokenKind::LBracket)) {
      LIRN_TRY(PathSegmentAst segment, parse_bracket_segment());
      path.segments.push_back(std::move(segment));
    } else {
      return path;
    }
  }
}

// `[3]`, `[name]`, or `[a.b.0]` (a path held in a variable, `@path:a.b.0`).
Parser::Result<PathSegmentAst> Parser::parse_bracket_segment() {
  bump();
  PathSegmentAst segment;
  if (at(TokenKind::Number)) {
    segment.node = PathSegmentAst::Index{number_to_index(current().token.number)};
    bump();
  } else if (auto name = token_as_ident(current().token)) {
    bump();
    // `[k]` on its own is a Variable k; a following dot switches to the joined path form.
    if (!at(TokenKind::Dot)) {
      segment.node = PathSegmentAst::Variable{std::move(*name)};
    } else {
      std::string text = "@path:" + *name;
      while (at(TokenKind::Dot)) {
        bump();
        if (auto part = token_as_ident(current().token)) {
          text += '.';
          text += *part;
        } else if (at(TokenKind::Number)) {
          text += '.';
          // A number part is joined by its display text rather than turned into an index, so the
          // whole bracket stays one Variable string.
          text += display_text(current().token);
        } else {
          return fail("Expected field name after dot in bracket path");
        }
        bump();
      }
      segment.node = PathSegmentAst::Variable{std::move(text)};
    }
  } else {
    return fail("Expected number or path in bracket index");
  }
  LIRN_CHECK(expect(TokenKind::RBracket));
  return segment;
}

// ---- patterns --------------------------------------------------------------

Parser::Result<PatternAst> Parser::parse_pattern() {
  // Patterns share depth_ with conditions, so a pattern nested inside a deep condition counts
  // toward the same limit.
  DepthGuard level(depth_);
  if (depth_ > kMaxNestingDepth) return fail("Pattern nesting depth exceeded (max 256)");
  return parse_pattern_inner();
}

Parser::Result<PatternAst> Parser::parse_pattern_inner() {
  // This is a reference into the current token, so each case builds its node from it before bump
  // replaces that token.
  const Token& token = current().token;
  switch (token.kind) {
    case TokenKind::Ident:
    case TokenKind::Schema:
    case TokenKind::Actor:
    case TokenKind::Resource:
    case TokenKind::Action: {
      LIRN_TRY(PathAst path, parse_path());
      // A lone name that is not a request root is a capture. `x` binds x, while `principal` and
      // `user.name` stay PathRef.
      if (path.segments.size() == 1) {
        auto& name = std::get<PathSegmentAst::Field>(path.segments.front().node).name;
        if (!is_root_name(name)) return PatternAst{PatternAst::Capture{std::move(name)}};
      }
      return PatternAst{PatternAst::PathRef{std::move(path)}};
    }
    case TokenKind::String: {
      PatternAst literal{PatternAst::Literal{Json(token.text)}};
      bump();
      return literal;
    }
    case TokenKind::Number: {
      PatternAst literal{PatternAst::Literal{number_literal(token.number)}};
      bump();
      return literal;
    }
    case TokenKind::True: bump(); return PatternAst{PatternAst::Literal{Json(true)}};
    case TokenKind::False: bump(); return PatternAst{PatternAst::Literal{Json(false)}};
    case TokenKind::Null: bump(); return PatternAst{PatternAst::Literal{Json(nullptr)}};
    case TokenKind::Underscore: bump(); return PatternAst{PatternAst::Wildcard{}};
    case TokenKind::LBrace: return parse_object_pattern();
    case TokenKind::LBracket: return parse_array_pattern();
    default: return fail("Expected pattern, found " + found_text());
  }
}

Parser::Result<PatternAst> Parser::parse_object_pattern() {
  bump();
  PatternAst::Object object;
  if (!at(TokenKind::RBrace)) {
    for (;;) {
      // Keys may be identifiers, the keywords that token_as_ident accepts, or strings; `{"a b":
      // 1}` keeps the key a b.
      std::optional<std::string> key = token_as_ident(current().token);
      if (!key && at(TokenKind::String)) key = current().token.text;
      if (!key) return fail("Expected field name, found " + found_text());
      bump();
      LIRN_CHECK(expect(TokenKind::Colon));
      LIRN_TRY(PatternAst value, parse_pattern());
      object.entries.emplace_back(std::move(*key), std::move(value));
      // A comma must be followed by another entry, so `{a: 1,}` fails at the brace with the
      // field-name error. Entries keep their source order.
      if (!at(TokenKind::Comma)) break;
      bump();
    }
  }
  LIRN_CHECK(expect(TokenKind::RBrace));
  return PatternAst{std::move(object)};
}

Parser::Result<PatternAst> Parser::parse_array_pattern() {
  bump();
  PatternAst::Array array;
  // `[]` yields an empty array; as with objects, a comma requires another item after it.
  if (!at(TokenKind::RBracket)) {
    for (;;) {
      LIRN_TRY(PatternAst item, parse_pattern());
      array.items.push_back(std::move(item));
      if (!at(TokenKind::Comma)) break;
      bump();
    }
  }
  LIRN_CHECK(expect(TokenKind::RBracket));
  return PatternAst{std::move(array)};
}

// ---- type references and fields ---------------------------------------------

Parser::Result<TypeRef> Parser::parse_type_ref() {
  // Types count on type_depth_, separately from condition depth, so `Set<Set<T>>` takes one level
  // for each nested call.
  DepthGuard level(type_depth_);
  if (type_depth_ > kMaxNestingDepth) return fail("Type nesting depth exceeded (max 256)");
  LIRN_TRY(TypeRef first, parse_type_ref_inner());
  if (!at(TokenKind::Pipe)) return first;
  TypeRef::Union type_union;
  type_union.members.push_back(std::move(first));
  while (at(TokenKind::Pipe)) {
    bump();
    // Only the first member may be a Set or a record; each later member must be a plain name or
    // null. `String | null` gives Union[Named String, Named null], and `{a Long} | null` is
    // accepted but `null | {a Long}` is not.
    if (at(TokenKind::Ident)) {
      type_union.members.push_back(TypeRef{TypeRef::Named{current().token.text}});
    } else if (at(TokenKind::Null)) {
      type_union.members.push_back(TypeRef{TypeRef::Named{"null"}});
    } else {
      return fail("Expected type name after '|', found " + found_text());
    }
    bump();
  }
  return TypeRef{std::move(type_union)};
}

Parser::Result<TypeRef> Parser::parse_type_ref_inner() {
  switch (current().token.kind) {
    case TokenKind::Ident: {
      std::string name = current().token.text;
      bump();
      // `Set` becomes generic only when `<` follows it at once; otherwise it is an ordinary name,
      // like every other identifier. `Set<String>` gives Set(Named String).
      if (name != "Set" || !at(TokenKind::Lt)) return TypeRef{TypeRef::Named{std::move(name)}};
      bump();
      // The element is a full type, unions included, so `Set<A | B>` holds a union.
      LIRN_TRY(TypeRef element, parse_type_ref());
      LIRN_CHECK(expect(TokenKind::Gt));
      return TypeRef{TypeRef::Set{std::move(element)}};
    }
    case TokenKind::Null: bump(); return TypeRef{TypeRef::Named{"null"}};
    case TokenKind::LBrace: {
      bump();
      // Record fields use the same field-list reader as entity and context declarations.
      LIRN_TRY(std::vector<FieldDef> fields, parse_fields_until_rbrace());
      LIRN_CHECK(expect(TokenKind::RBrace));
      return TypeRef{TypeRef::Record{std::move(fields)}};
    }
    default: return fail("Expected type name, found " + found_text());
  }
}

// Field declarations up to (not including) a `}`; commas optional.
Parser::Result<std::vector<FieldDef>> Parser::parse_fields_until_rbrace() {
  std::vector<FieldDef> fields;
  // A missing `}` ends in expect_ident's error at Eof, which stops the loop.
  while (!at(TokenKind::RBrace)) {
    LIRN_TRY(FieldDef field, parse_field_def());
    fields.push_back(std::move(field));
    if (at(TokenKind::Comma)) bump();
  }
  return fields;
}

Parser::Result<FieldDef> Parser::parse_field_def() {
  LIRN_TRY(std::string name, expect_ident());
  bool optional = false;
  // `?` sits between the name and the type, with no colon: `age? Long` is an optional field age of
  // type Long.
  if (at(TokenKind::Question)) {
    bump();
    optional = true;
  }
  LIRN_TRY(TypeRef type_ref, parse_type_ref());
  return FieldDef{std::move(name), optional, std::move(type_ref)};
}

}  // namespace lirn
