/*
 * Parses Cedar policy text into CedarPolicy values by recursive descent and hands each finished
 * policy to a callback. The Parser pulls tokens on demand from a LexerState, with two tokens of
 * lookahead. A lexical error turns the rest of the stream into Eof, and parse_each reports that
 * error in place of whatever the parse returned. A policy is read as annotations, an effect, the
 * principal/action/resource scope, any number of when/unless bodies and a semicolon, with byte
 * spans recorded. Expressions descend from if-then-else and `||` through `&&`, relations, `+`/`-`,
 * `*`, unary operators and member access to primaries, and a depth counter bounds how deeply the
 * tree nests.
 */
#include "lirn/cedar/parser.hpp"

#include <algorithm>
#include <functional>
#include <optional>
#include <utility>

#include "lirn/cedar/debug_text.hpp"
#include "lirn/cedar/lexer.hpp"
#include "lirn/util/try.hpp"

namespace lirn::cedar {
namespace {

template <typename T>
using Result = tl::expected<T, CedarParseError>;

// Wraps any expression node alternative in a CedarExpr.
CedarExpr node(auto value) { return CedarExpr{std::move(value)}; }

// Reads tokens one at a time, holding only the current one and the one
// after it: a large file never has all its tokens in memory at once.
class Parser {
 public:
  // Fills both lookahead slots. With empty text, both are Eof.
  explicit Parser(std::string_view text) : lexer_{text} {
    current_ = pull();
    next_ = pull();
  }

  // The lexical error the parser ran into, if any. It explains any parse
  // error from the Eof that stands in for the bad token, and a parse that
  // ends there is no success, so it wins over either.
  const std::optional<CedarParseError>& lexical_error() const { return lexical_error_; }

  // each runs as soon as a policy is parsed, so policies before a failing one have already been
  // handed over when the error comes back.
  Result<void> parse_policies(const std::function<void(CedarPolicy&&)>& each) {
    while (!at(TokenKind::Eof)) {
      LIRN_TRY(auto policy, parse_policy());
      each(std::move(policy));
    }
    return {};
  }

 private:
  // ---- cursor -------------------------------------------------------------
  const Spanned& current() const { return current_; }
  const Token& token() const { return current_.token; }
  const Token& peek_token() const { return next_.token; }
  bool at(TokenKind kind) const { return token().kind == kind; }
  // At Eof the cursor stays there.
  void advance() {
    if (at(TokenKind::Eof)) return;
    // previous_end_ keeps the end of the last token consumed, which span_from uses.
    previous_end_ = current_.end;
    current_ = std::move(next_);
    next_ = pull();
  }

  // The next token from the text; after the end or a lexical error, Eof.
  Spanned pull() {
    // After an error is recorded the lexer is never called again, and every later token is an Eof
    // at the position where lexing stopped.
    if (!lexical_error_) {
      auto token = next_token(lexer_);
      if (token) return std::move(*token);
      lexical_error_ = std::move(token.error());
    }
    return Spanned{Token{TokenKind::Eof, {}, 0, false}, lexer_.line, lexer_.column, lexer_.pos, lexer_.pos};
  }

  // Errors point at the start of the current token.
  CedarParseError err(std::string message) const {
    return CedarParseError{std::move(message), current().line, current().column};
  }

  Result<void> expect(TokenKind kind) {
    if (at(kind)) {
      advance();
      return {};
    }
    return tl::make_unexpected(
        err("Expected " + debug_text(Token{kind, {}, 0, false}) + ", found " + debug_text(token())));
  }

  // Accepts the listed keyword tokens as names, spelled as their keyword. Other keywords, such as
  // `if`, `in` or `true`, are refused.
  Result<std::string> expect_ident() {
    std::string name;
    switch (token().kind) {
      case TokenKind::Ident: name = token().text; break;
      case TokenKind::Principal: name = "principal"; break;
      case TokenKind::Action: name = "action"; break;
      case TokenKind::Resource: name = "resource"; break;
      case TokenKind::Context: name = "context"; break;
      case TokenKind::Permit: name = "permit"; break;
      case TokenKind::Forbid: name = "forbid"; break;
      case TokenKind::When: name = "when"; break;
      case TokenKind::Unless: name = "unless"; break;
      default: return tl::make_unexpected(err("Expected identifier, found " + debug_text(token())));
    }
    advance();
    return name;
  }

  // A string that is not a `like` pattern, where `\*` means nothing.
  Result<std::string> expect_str() {
    if (!at(TokenKind::Str)) {
      return tl::make_unexpected(err("Expected string, found " + debug_text(token())));
    }
    // `\*` is only valid in a like pattern, so a string read here is refused when its token
    // contained one.
    if (token().escaped_star) return tl::make_unexpected(err("Invalid escape '\\*' outside a like pattern"));
    std::string text = token().text;
    advance();
    return text;
  }

  // Identifiers and the words the lexer makes keywords although Cedar does
  // not reserve them: what may name an attribute or a record key.
  bool at_any_ident() const {
    switch (token().kind) {
      case TokenKind::Ident:
      case TokenKind::Principal:
      case TokenKind::Action:
      case TokenKind::Resource:
      case TokenKind::Context:
      case TokenKind::Permit:
      case TokenKind::Forbid:
      case TokenKind::When:
      case TokenKind::Unless: return true;
      default: return false;
    }
  }

  // Counts one more level of tree depth; every path that makes the tree
  // deeper goes through here, so no later walk can run out of stack.
  Result<void> enter() {
    // The depth rises by one per call, and DepthScope puts it back when the production returns. It
    // therefore measures nesting along the current recursion path, not the total size of the tree.
    if (++depth_ > kMaxExprDepth) {
      return tl::make_unexpected(err("Expression nesting depth exceeded (max " +
                                     std::to_string(kMaxExprDepth) + ")"));
    }
    return {};
  }

  // Restores the depth on every way out of a production.
  struct DepthScope {
    Parser& parser;
    std::size_t saved;
    // Saves the depth on entry. The destructor restores it on success and on every early error
    // return alike.
    explicit DepthScope(Parser& p) : parser(p), saved(p.depth_) {}
    ~DepthScope() { parser.depth_ = saved; }
    DepthScope(const DepthScope&) = delete;
    DepthScope& operator=(const DepthScope&) = delete;
  };

  // ---- policies -----------------------------------------------------------
  // The bytes from `begin` (where a token started) to the end of the token
  // just consumed.
  CedarSpan span_from(std::size_t begin) const { return CedarSpan{begin, std::max(begin, previous_end_)}; }

  // Called at `@`. Reads a key that may be a listed keyword, then an optional `("value")`. The
  // value span is taken before expect_str consumes the string, so it covers the quotes.
  Result<CedarAnnotation> parse_annotation() {
    const std::size_t first = current().begin;
    advance();
    LIRN_TRY(auto key, expect_ident());
    CedarAnnotation annotation{std::move(key), std::nullopt, {}, {}};
    if (at(TokenKind::LParen)) {
      advance();
      const CedarSpan value_span{current().begin, current().end};
      LIRN_TRY(auto value, expect_str());
      annotation.value = std::move(value);
      annotation.value_span = value_span;
      LIRN_CHECK(expect(TokenKind::RParen));
    }
    annotation.span = span_from(first);
    return annotation;
  }

  // The policy span starts at the first annotation if there is one, else at the effect keyword,
  // and ends after the `;`. The scope order is fixed as principal, action, resource, and each
  // keyword is required even when it has no constraint.
  Result<CedarPolicy> parse_policy() {
    CedarPolicy policy;
    const std::size_t first = current().begin;
    while (at(TokenKind::At)) {
      LIRN_TRY(auto annotation, parse_annotation());
      policy.annotations.push_back(std::move(annotation));
    }
    policy.effect_span = CedarSpan{current().begin, current().end};
    if (at(TokenKind::Permit)) {
      policy.effect = CedarEffect::Permit;
    } else if (at(TokenKind::Forbid)) {
      policy.effect = CedarEffect::Forbid;
    } else {
      return tl::make_unexpected(err("Expected 'permit' or 'forbid'"));
    }
    advance();
    LIRN_CHECK(expect(TokenKind::LParen));
    LIRN_CHECK(expect(TokenKind::Principal));
    LIRN_TRY(auto principal, parse_entity_constraint("principal"));
    LIRN_CHECK(expect(TokenKind::Comma));
    LIRN_CHECK(expect(TokenKind::Action));
    LIRN_TRY(auto action, parse_action_constraint());
    LIRN_CHECK(expect(TokenKind::Comma));
    LIRN_CHECK(expect(TokenKind::Resource));
    LIRN_TRY(auto resource, parse_entity_constraint("resource"));
    LIRN_CHECK(expect(TokenKind::RParen));
    policy.scope = CedarScope{std::move(principal), std::move(action), std::move(resource)};
    // when and unless blocks may repeat and mix in any order. Each is kept with a flag saying
    // which kind it was.
    while (at(TokenKind::When) || at(TokenKind::Unless)) {
      const bool is_when = at(TokenKind::When);
      advance();
      LIRN_CHECK(expect(TokenKind::LBrace));
      LIRN_TRY(auto expr, parse_expr());
      LIRN_CHECK(expect(TokenKind::RBrace));
      policy.conditions.push_back(CedarCondition{is_when, std::move(expr)});
    }
    LIRN_CHECK(expect(TokenKind::Semi));
    policy.span = span_from(first);
    return policy;
  }

  bool at_slot() const { return at(TokenKind::SlotPrincipal) || at(TokenKind::SlotResource); }

  // Accepts `== E`, `in E`, `is T` and `is T in E`, where E may be a slot. With no operator the
  // variable is unconstrained and nothing is consumed.
  Result<CedarScopeConstraint> parse_entity_constraint(std::string_view variable) {
    using C = CedarScopeConstraint;
    if (at(TokenKind::Eq) || at(TokenKind::In)) {
      const bool is_eq = at(TokenKind::Eq);
      advance();
      if (at_slot()) {
        advance();
        // The variable names the slot, whatever slot was written.
        return C{C::Slot{"?" + std::string(variable)}};
      }
      LIRN_TRY(auto entity, parse_entity_ref());
      if (is_eq) return C{C::Eq{std::move(entity)}};
      return C{C::In{std::move(entity)}};
    }
    if (at(TokenKind::Is)) {
      advance();
      LIRN_TRY(auto type_name, parse_path_string());
      if (at(TokenKind::In)) {
        advance();
        if (at_slot()) {
          advance();
          return C{C::Slot{"?" + std::string(variable)}};
        }
        LIRN_TRY(auto entity, parse_entity_ref());
        return C{C::IsIn{std::move(type_name), std::move(entity)}};
      }
      return C{C::Is{std::move(type_name)}};
    }
    return C{C::Any{}};
  }

  // An action in the scope is always of a type named `Action` (in any
  // namespace); Cedar refuses the policy otherwise.
  Result<CedarEntityRef> parse_action_ref() {
    // Captures the position before the reference is read, so the type error points at its start.
    const CedarParseError at_start = err("");
    LIRN_TRY(auto entity, parse_entity_ref());
    // path is never empty here, because parse_entity_ref always stores the first name.
    // `Ns::Action::"read"` passes and `User::"alice"` fails.
    if (entity.path.back() != "Action") {
      CedarParseError error = at_start;
      error.message = "Expected an action entity (Action::\"...\"), found type " + join_path(entity.path);
      return tl::make_unexpected(std::move(error));
    }
    return entity;
  }

  static std::string join_path(const std::vector<std::string>& path) {
    std::string out;
    // {"Ns", "User"} becomes "Ns::User".
    for (const auto& part : path) out += (out.empty() ? "" : "::") + part;
    return out;
  }

  Result<CedarActionConstraint> parse_action_constraint() {
    using C = CedarActionConstraint;
    if (at(TokenKind::Eq)) {
      advance();
      LIRN_TRY(auto entity, parse_action_ref());
      return C{C::Eq{std::move(entity)}};
    }
    // Anything other than `==` or `in` leaves the action unconstrained and consumes nothing.
    if (!at(TokenKind::In)) return C{C::Any{}};
    advance();
    if (!at(TokenKind::LBracket)) {
      LIRN_TRY(auto entity, parse_action_ref());
      return C{C::In{std::move(entity)}};
    }
    advance();
    C::InList list;
    // Both `in []` and `in [a, b,]` are accepted. A missing comma between entries ends the loop,
    // and the expect then reports the token found.
    while (!at(TokenKind::RBracket)) {
      LIRN_TRY(auto entity, parse_action_ref());
      list.entities.push_back(std::move(entity));
      if (!at(TokenKind::Comma)) break;
      advance();  // a comma may also end the list
    }
    LIRN_CHECK(expect(TokenKind::RBracket));
    return C{std::move(list)};
  }

  // Reads Type(::Type)*::"id". Only the first name may be a keyword used as a name; later segments
  // must be plain identifiers.
  Result<CedarEntityRef> parse_entity_ref() {
    CedarEntityRef entity;
    LIRN_TRY(auto first, expect_ident());
    entity.path.push_back(std::move(first));
    for (;;) {
      if (!at(TokenKind::ColonColon)) {
        return tl::make_unexpected(err("Expected entity reference (Type::\"id\"), got path " +
                                       debug_text(entity.path) + " without string ID"));
      }
      advance();
      if (at(TokenKind::Ident)) {
        entity.path.push_back(token().text);
        advance();
      } else if (at(TokenKind::Str)) {
        LIRN_TRY(auto id, expect_str());
        entity.id = std::move(id);
        return entity;
      } else {
        return tl::make_unexpected(err("Expected identifier or string after '::'"));
      }
    }
  }

  // Reads a type name such as `Ns::User` and joins its parts with "::".
  Result<std::string> parse_path_string() {
    LIRN_TRY(auto name, expect_ident());
    while (at(TokenKind::ColonColon)) {
      advance();
      if (!at(TokenKind::Ident)) break;  // the `::` stays consumed
      name += "::";
      name += token().text;
      advance();
    }
    return name;
  }

  // ---- expressions --------------------------------------------------------
  Result<CedarExpr> parse_expr() {
    // The DepthScope comes first, so the enter below is undone once this expression is finished.
    DepthScope scope(*this);
    LIRN_CHECK(enter());
    if (at(TokenKind::If)) {
      advance();
      // Each part of if-then-else goes back through parse_expr, so each one counts toward the
      // depth.
      LIRN_TRY(auto cond, parse_expr());
      LIRN_CHECK(expect(TokenKind::Then));
      LIRN_TRY(auto then_expr, parse_expr());
      LIRN_CHECK(expect(TokenKind::Else));
      LIRN_TRY(auto else_expr, parse_expr());
      return node(CedarExpr::IfThenElse{std::move(cond), std::move(then_expr), std::move(else_expr)});
    }
    LIRN_TRY(auto first, parse_and());
    if (!at(TokenKind::Or)) return first;
    // A chain is one flat node: its length costs no depth.
    CedarExpr::Or chain;
    chain.operands.push_back(std::move(first));
    while (at(TokenKind::Or)) {
      advance();
      LIRN_TRY(auto operand, parse_and());
      chain.operands.push_back(std::move(operand));
    }
    return node(std::move(chain));
  }

  // `&&` chains are one flat node as well. This level calls no enter, so only its operands add
  // depth.
  Result<CedarExpr> parse_and() {
    DepthScope scope(*this);
    LIRN_TRY(auto first, parse_relation());
    if (!at(TokenKind::And)) return first;
    CedarExpr::And chain;
    chain.operands.push_back(std::move(first));
    while (at(TokenKind::And)) {
      advance();
      LIRN_TRY(auto operand, parse_relation());
      chain.operands.push_back(std::move(operand));
    }
    return node(std::move(chain));
  }

  static std::optional<CedarRelOp> rel_op(TokenKind kind) {
    switch (kind) {
      case TokenKind::Eq: return CedarRelOp::Eq;
      case TokenKind::Neq: return CedarRelOp::Neq;
      case TokenKind::Lt: return CedarRelOp::Lt;
      case TokenKind::Lte: return CedarRelOp::Lte;
      case TokenKind::Gt: return CedarRelOp::Gt;
      case TokenKind::Gte: return CedarRelOp::Gte;
      default: return std::nullopt;
    }
  }

  // Relations do not chain: the right side is an additive expression, and no second operator is
  // read here.
  Result<CedarExpr> parse_relation() {
    DepthScope scope(*this);
    LIRN_TRY(auto lhs, parse_add());
    const TokenKind kind = token().kind;
    if (kind == TokenKind::In) {
      advance();
      LIRN_CHECK(enter());
      LIRN_TRY(auto rhs, parse_add());
      return node(CedarExpr::InExpr{std::move(lhs), std::move(rhs)});
    }
    if (kind == TokenKind::Like) {
      advance();
      // Unlike expect_str, this accepts a pattern containing `\*`, and the token's flag is passed
      // on with the decoded text.
      if (!at(TokenKind::Str)) return tl::make_unexpected(err("Expected string, found " + debug_text(token())));
      const bool escaped_star = token().escaped_star;
      std::string pattern = token().text;
      advance();
      return node(CedarExpr::Like{std::move(lhs), std::move(pattern), escaped_star});
    }
    if (kind == TokenKind::Has) {
      advance();
      LIRN_TRY(auto attrs, parse_has_path());
      return node(CedarExpr::Has{std::move(lhs), std::move(attrs)});
    }
    if (kind == TokenKind::Is) {
      advance();
      // The type may be namespaced. After `in`, the group is an additive expression and adds one
      // level of depth.
      LIRN_TRY(auto type_name, parse_path_string());
      std::optional<Box<CedarExpr>> in_expr;
      if (at(TokenKind::In)) {
        advance();
        LIRN_CHECK(enter());
        LIRN_TRY(auto group, parse_add());
        in_expr.emplace(std::move(group));
      }
      return node(CedarExpr::Is{std::move(lhs), std::move(type_name), std::move(in_expr)});
    }
    if (auto op = rel_op(kind)) {
      advance();
      LIRN_CHECK(enter());
      LIRN_TRY(auto rhs, parse_add());
      return node(CedarExpr::Relation{std::move(lhs), *op, std::move(rhs)});
    }
    return lhs;
  }

  // After `has`: a string, or a name followed by any number of `.name`.
  Result<std::vector<std::string>> parse_has_path() {
    // `has "x"` names exactly one attribute, while `has a.b` gives {"a", "b"}. Names after the
    // first dot may also be listed keywords.
    if (at(TokenKind::Str)) {
      LIRN_TRY(auto attr, expect_str());
      return std::vector<std::string>{std::move(attr)};
    }
    if (!at_any_ident()) return tl::make_unexpected(err("Expected identifier or string after 'has'"));
    std::vector<std::string> attrs;
    LIRN_TRY(auto first, expect_ident());
    attrs.push_back(std::move(first));
    while (at(TokenKind::Dot)) {
      advance();
      LIRN_TRY(auto next, expect_ident());
      attrs.push_back(std::move(next));
    }
    return attrs;
  }

  // Left-associative: `a - b + c` becomes Add{Add{a, Sub, b}, Add, c}, and each operator adds one
  // level of depth.
  Result<CedarExpr> parse_add() {
    DepthScope scope(*this);
    LIRN_TRY(auto lhs, parse_mult());
    while (at(TokenKind::Plus) || at(TokenKind::Minus)) {
      const CedarAddOp op = at(TokenKind::Plus) ? CedarAddOp::Add : CedarAddOp::Sub;
      advance();
      LIRN_CHECK(enter());
      LIRN_TRY(auto rhs, parse_mult());
      lhs = node(CedarExpr::Add{std::move(lhs), op, std::move(rhs)});
    }
    return lhs;
  }

  Result<CedarExpr> parse_mult() {
    DepthScope scope(*this);
    LIRN_TRY(auto lhs, parse_unary());
    // Also left-associative and one level of depth per `*`. No division operator is parsed.
    while (at(TokenKind::Star)) {
      advance();
      LIRN_CHECK(enter());
      LIRN_TRY(auto rhs, parse_unary());
      lhs = node(CedarExpr::Mul{std::move(lhs), std::move(rhs)});
    }
    return lhs;
  }

  Result<CedarExpr> parse_unary() {
    DepthScope scope(*this);
    // Each `!` adds a level, so `!!!x` costs three.
    if (at(TokenKind::Not)) {
      advance();
      LIRN_CHECK(enter());
      LIRN_TRY(auto operand, parse_unary());
      return node(CedarExpr::Not{std::move(operand)});
    }
    if (at(TokenKind::Minus)) {
      advance();
      // `-5` becomes the literal -5 directly, while `-x` or `-(5)` becomes a Neg node.
      if (at(TokenKind::Int)) {
        const std::int64_t value = token().int_value;
        advance();
        // The lexer caps literals at the largest signed value, so this
        // negation cannot overflow.
        return node(CedarExpr::Int{-value});
      }
      LIRN_CHECK(enter());
      LIRN_TRY(auto operand, parse_unary());
      return node(CedarExpr::Neg{std::move(operand)});
    }
    return parse_member();
  }

  // Elements up to `]` or `)`; a comma may also end the list.
  Result<std::vector<CedarExpr>> parse_expr_list() {
    // Used for call arguments and set literals. The list is empty when the closing token comes
    // first, and the closing token is left for the caller to expect.
    std::vector<CedarExpr> items;
    while (!at(TokenKind::RBracket) && !at(TokenKind::RParen)) {
      LIRN_TRY(auto item, parse_expr());
      items.push_back(std::move(item));
      if (!at(TokenKind::Comma)) return items;
      advance();
    }
    return items;
  }

  Result<CedarExpr> parse_member() {
    DepthScope scope(*this);
    LIRN_TRY(auto expr, parse_primary());
    for (;;) {
      // Indexing takes only a string literal key, as in `context["k"]`.
      if (at(TokenKind::LBracket)) {
        advance();
        LIRN_TRY(auto key, expect_str());
        LIRN_CHECK(expect(TokenKind::RBracket));
        LIRN_CHECK(enter());
        expr = node(CedarExpr::Index{std::move(expr), std::move(key)});
      } else if (at(TokenKind::Dot)) {
        advance();
        const CedarParseError at_name = err("");
        // The name after the dot may be one of the keywords expect_ident allows, as in
        // `context.action`.
        LIRN_TRY(auto name, expect_ident());
        LIRN_CHECK(enter());
        if (at(TokenKind::LParen)) {
          // at_name was captured before the name was read, so this error points at the method
          // name.
          if (!is_known(kMethods, name)) return tl::make_unexpected(named(at_name, "method", name));
          advance();
          LIRN_TRY(auto args, parse_expr_list());
          LIRN_CHECK(expect(TokenKind::RParen));
          expr = node(CedarExpr::MethodCall{std::move(expr), std::move(name), std::move(args)});
        } else {
          expr = node(CedarExpr::Access{std::move(expr), std::move(name)});
        }
      } else {
        return expr;
      }
    }
  }

  // Cedar knows these calls by name and refuses any other while parsing.
  static constexpr std::string_view kFunctions[] = {"ip", "decimal", "datetime", "duration"};
  static constexpr std::string_view kMethods[] = {
      "contains",   "containsAll",     "containsAny",   "isEmpty",       "hasTag",         "getTag",
      "isIpv4",     "isIpv6",          "isLoopback",    "isMulticast",   "isInRange",      "lessThan",
      "lessThanOrEqual", "greaterThan", "greaterThanOrEqual", "offset",  "durationSince",  "toDate",
      "toTime",     "toDays",          "toHours",       "toMinutes",     "toSeconds",      "toMilliseconds"};

  // A linear search over a short fixed list.
  template <std::size_t N>
  static bool is_known(const std::string_view (&names)[N], std::string_view name) {
    for (std::string_view known : names) {
      if (known == name) return true;
    }
    return false;
  }

  // Keeps the given position and replaces only the message.
  static CedarParseError named(CedarParseError at, std::string_view what, std::string_view name) {
    at.message = "'" + std::string(name) + "' is not a valid " + std::string(what);
    return at;
  }

  Result<CedarExpr> parse_call(std::string name) {
    advance();  // `(`
    LIRN_TRY(auto args, parse_expr_list());
    LIRN_CHECK(expect(TokenKind::RParen));
    return node(CedarExpr::ExtFun{std::move(name), std::move(args)});
  }

  // Parentheses yield the inner expression without a node of their own. An identifier goes to
  // parse_name.
  Result<CedarExpr> parse_primary() {
    switch (token().kind) {
      case TokenKind::True: advance(); return node(CedarExpr::Bool{true});
      case TokenKind::False: advance(); return node(CedarExpr::Bool{false});
      case TokenKind::Principal: advance(); return node(CedarExpr::Var{"principal"});
      case TokenKind::Action: advance(); return node(CedarExpr::Var{"action"});
      case TokenKind::Resource: advance(); return node(CedarExpr::Var{"resource"});
      case TokenKind::Context: advance(); return node(CedarExpr::Var{"context"});
      case TokenKind::Str: {
        LIRN_TRY(auto text, expect_str());
        return node(CedarExpr::Str{std::move(text)});
      }
      case TokenKind::Int: {
        const std::int64_t value = token().int_value;
        advance();
        return node(CedarExpr::Int{value});
      }
      case TokenKind::LParen: {
        advance();
        LIRN_TRY(auto inner, parse_expr());
        LIRN_CHECK(expect(TokenKind::RParen));
        return inner;
      }
      case TokenKind::LBracket: {
        advance();
        std::vector<CedarExpr> elements;
        // `[]` skips the list and gives an empty set.
        if (!at(TokenKind::RBracket)) {
          LIRN_TRY(auto list, parse_expr_list());
          elements = std::move(list);
        }
        LIRN_CHECK(expect(TokenKind::RBracket));
        return node(CedarExpr::Set{std::move(elements)});
      }
      case TokenKind::LBrace: return parse_record();
      case TokenKind::Ident: return parse_name();
      default:
        return tl::make_unexpected(err("Unexpected token: " + debug_text(token())));
    }
  }

  Result<CedarExpr> parse_record() {
    advance();  // `{`
    CedarExpr::Record record;
    if (at(TokenKind::RBrace)) {
      advance();
      return node(std::move(record));
    }
    // Keys may be strings or names and are kept in order. This function does not check for
    // repeated keys.
    while (!at(TokenKind::RBrace)) {
      std::string key;
      if (at(TokenKind::Str)) {
        LIRN_TRY(auto text, expect_str());
        key = std::move(text);
      } else if (at_any_ident()) {
        LIRN_TRY(auto name, expect_ident());
        key = std::move(name);
      } else {
        return tl::make_unexpected(err("Expected field name in record"));
      }
      LIRN_CHECK(expect(TokenKind::Colon));
      LIRN_TRY(auto value, parse_expr());
      record.entries.emplace_back(std::move(key), std::move(value));
      if (!at(TokenKind::Comma)) break;
      advance();  // a comma may also end the record
    }
    LIRN_CHECK(expect(TokenKind::RBrace));
    return node(std::move(record));
  }

  // An identifier: a call, or an entity reference.
  Result<CedarExpr> parse_name() {
    std::string first = token().text;
    if (peek_token().kind == TokenKind::LParen) {
      // A name followed by `(` must be one of the four functions; `foo(1)` fails at `foo`.
      if (!is_known(kFunctions, first)) return tl::make_unexpected(named(err(""), "function", first));
      advance();
      return parse_call(std::move(first));
    }
    // Cedar has four variables, all keywords; any other bare name is a
    // misspelling (`prncipal.x`) that Cedar refuses, so we refuse it too.
    if (peek_token().kind != TokenKind::ColonColon) {
      return tl::make_unexpected(err("Unknown variable '" + first +
                                     "': a condition can use principal, action, resource and context"));
    }
    // Consumes the first name. The loop then reads `::` followed by more type names or the string
    // ID, so `Ns::User::"alice"` gives the path {"Ns", "User"} and the id "alice".
    advance();
    std::vector<std::string> path{std::move(first)};
    while (at(TokenKind::ColonColon)) {
      advance();
      if (at(TokenKind::Str)) {
        LIRN_TRY(auto id, expect_str());
        return node(CedarExpr::Entity{CedarEntityRef{std::move(path), std::move(id)}});
      }
      if (!at(TokenKind::Ident)) {
        return tl::make_unexpected(err("Expected identifier or string after '::'"));
      }
      std::string segment = token().text;
      // `Ns::ip(` is refused as "'Ns::ip' is not a valid function".
      if (peek_token().kind == TokenKind::LParen) {
        std::string name;
        for (const auto& part : path) name += part + "::";
        name += segment;
        // Extension functions have no namespace.
        return tl::make_unexpected(named(err(""), "function", name));
      }
      path.push_back(std::move(segment));
      advance();
    }
    // Reached when a type segment is not followed by `::`, as in `Ns::User` with no string ID.
    return tl::make_unexpected(err("Unexpected path " + debug_text(path) + " without entity ID"));
  }

  // lexer_ is the full lexer position, and current_ and next_ are the two lookahead tokens.
  LexerState lexer_;
  std::optional<CedarParseError> lexical_error_;
  Spanned current_;
  Spanned next_;
  std::size_t previous_end_ = 0;
  // The nesting count checked by enter against kMaxExprDepth.
  std::size_t depth_ = 0;
};

}  // namespace

tl::expected<void, CedarParseError> parse_each(std::string_view text,
                                               const std::function<void(CedarPolicy&&)>& each) {
  Parser parser(text);
  auto result = parser.parse_policies(each);
  // Policies already handed to each stay handed over even when the lexical error is returned.
  if (parser.lexical_error()) return tl::make_unexpected(*parser.lexical_error());
  return result;
}

tl::expected<CedarPolicySet, CedarParseError> parse(std::string_view text) {
  CedarPolicySet set;
  // Collects policies in text order. On any error, only the error is returned.
  LIRN_CHECK(parse_each(text, [&](CedarPolicy&& policy) { set.policies.push_back(std::move(policy)); }));
  return set;
}

}  // namespace lirn::cedar
