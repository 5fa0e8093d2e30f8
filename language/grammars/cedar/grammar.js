/**
 * Cedar policy grammar (`PolicySet`) for the tree-sitter generator.
 *
 * Every rule is a visible named node. A choice rule `X` is a node with exactly
 * one child, the `X_Variant` node that was taken. Positional children of a
 * variant carry the fields `0`, `1`, `2`, ... in order; fields starting with
 * `_` label keywords and punctuation. A comma-separated list is one field that
 * labels every element and every comma.
 */

const IDENT = /[A-Za-z_][A-Za-z0-9_]*/;
// A backslash escapes any character but a line feed; raw line feeds are kept.
const STRING = /"([^"\\]|\\[^\n])*"/;

const PREC = {
  if_then_else: 1,
  or: 2,
  and: 3,
  relation: 4,
  additive: 5,
  multiplicative: 6,
  unary: 7,
  postfix: 8,
};

// One or more `rule` separated by `,` with no trailing comma.
function commaSep1(rule) {
  return seq(rule, repeat(seq(',', rule)));
}

// A possibly empty comma-separated list, labelled as one field.
function commaList(name, rule) {
  return optional(typeof name === 'number' ? num(name, commaSep1(rule)) : field(name, commaSep1(rule)));
}

// A field with a numbered name. The DSL's `field` only admits identifier-like
// names, so the field node is written out directly; the generator itself
// accepts any name.
function num(index, rule) {
  return {type: 'FIELD', name: String(index), content: normalizeRule(rule)};
}

// Turns a string or regex into the DSL's rule object, as `field` would.
function normalizeRule(rule) {
  return seq(rule, blank()).members[0];
}

// Numbered fields for the positional children of a variant.
function positional(...items) {
  return seq(...items.map((item, i) => num(i, item)));
}

module.exports = grammar({
  name: 'cedar',

  word: $ => $.CedarIdent,

  extras: $ => [
    /[\t\n\x0B\f\r ]/,
    $._comment,
  ],

  rules: {
    source_file: $ => repeat(field('policies', $.Policy)),

    Policy: $ => seq(
      repeat(field('annotations', $.Annotation)),
      field('effect', $.Effect),
      field('_lp', '('),
      field('scope', $.Scope),
      field('_rp', ')'),
      repeat(field('conditions', $.Condition)),
      field('_semi', ';'),
    ),

    Annotation: $ => seq(
      field('_at', '@'),
      field('key', $.CedarIdent),
      optional(field('value', $.AnnotationValue)),
    ),

    AnnotationValue: $ => seq(
      field('_lp', '('),
      field('value', $.CedarString),
      field('_rp', ')'),
    ),

    Effect: $ => choice($.Effect_Permit, $.Effect_Forbid),
    Effect_Permit: _ => positional('permit'),
    Effect_Forbid: _ => positional('forbid'),

    Scope: $ => seq(
      field('principal', $.PrincipalScope),
      field('_c1', ','),
      field('action', $.ActionScope),
      field('_c2', ','),
      field('resource', $.ResourceScope),
    ),

    PrincipalScope: $ => seq(
      field('_kw', 'principal'),
      optional(field('constraint', $.ScopeConstraint)),
    ),

    ActionScope: $ => seq(
      field('_kw', 'action'),
      optional(field('constraint', $.ActionConstraint)),
    ),

    ResourceScope: $ => seq(
      field('_kw', 'resource'),
      optional(field('constraint', $.ScopeConstraint)),
    ),

    ScopeConstraint: $ => choice($.ScopeConstraint_Eq, $.ScopeConstraint_In),
    ScopeConstraint_Eq: $ => positional('==', $.EntityRef),
    ScopeConstraint_In: $ => positional('in', $.EntityRef),

    ActionConstraint: $ => choice(
      $.ActionConstraint_Eq,
      $.ActionConstraint_In,
      $.ActionConstraint_InList,
    ),
    ActionConstraint_Eq: $ => positional('==', $.EntityRef),
    ActionConstraint_In: $ => positional('in', $.EntityRef),
    ActionConstraint_InList: $ => seq(
      num(0, 'in'),
      num(1, '['),
      commaList(2, $.EntityRef),
      num(3, ']'),
    ),

    EntityRef: $ => seq(
      field('path', $.CedarPath),
      field('_sep', '::'),
      field('id', $.CedarString),
    ),

    Condition: $ => choice($.Condition_When, $.Condition_Unless),
    Condition_When: $ => positional('when', '{', $.Expr, '}'),
    Condition_Unless: $ => positional('unless', '{', $.Expr, '}'),

    Expr: $ => choice(
      $.Expr_Or,
      $.Expr_And,
      $.Expr_Relation,
      $.Expr_InExpr,
      $.Expr_Has,
      $.Expr_HasStr,
      $.Expr_Like,
      $.Expr_Add,
      $.Expr_Sub,
      $.Expr_Mul,
      $.Expr_Not,
      $.Expr_Neg,
      $.Expr_MemberAccess,
      $.Expr_IndexAccess,
      $.Expr_IfThenElse,
      $.Expr_Group,
      $.Expr_Principal,
      $.Expr_Action,
      $.Expr_Resource,
      $.Expr_Context,
      $.Expr_True,
      $.Expr_False,
      $.Expr_IntLit,
      $.Expr_StrLit,
      $.Expr_Ident,
      $.Expr_SetLit,
      $.Expr_RecordLit,
      $.Expr_FuncCall,
    ),

    Expr_Or: $ => prec.left(PREC.or, positional($.Expr, '||', $.Expr)),
    Expr_And: $ => prec.left(PREC.and, positional($.Expr, '&&', $.Expr)),
    Expr_Relation: $ => prec.left(PREC.relation, positional($.Expr, $.RelOp, $.Expr)),
    Expr_InExpr: $ => prec.left(PREC.relation, positional($.Expr, 'in', $.Expr)),
    Expr_Has: $ => prec.left(PREC.relation, positional($.Expr, 'has', $.CedarIdent)),
    Expr_HasStr: $ => prec.left(PREC.relation, positional($.Expr, 'has', $.CedarString)),
    Expr_Like: $ => prec.left(PREC.relation, positional($.Expr, 'like', $.CedarString)),
    Expr_Add: $ => prec.left(PREC.additive, positional($.Expr, '+', $.Expr)),
    Expr_Sub: $ => prec.left(PREC.additive, positional($.Expr, '-', $.Expr)),
    Expr_Mul: $ => prec.left(PREC.multiplicative, positional($.Expr, '*', $.Expr)),
    Expr_Not: $ => prec(PREC.unary, positional('!', $.Expr)),
    Expr_Neg: $ => prec(PREC.unary, positional('-', $.Expr)),
    Expr_MemberAccess: $ => prec.left(PREC.postfix, seq(
      num(0, $.Expr),
      num(1, '.'),
      num(2, $.CedarIdent),
      optional(num(3, $.CallArgs)),
    )),
    Expr_IndexAccess: $ => prec.left(PREC.postfix,
      positional($.Expr, '[', $.CedarString, ']')),
    // The else branch reaches as far right as it can: every binary operator
    // binds tighter than the conditional itself.
    Expr_IfThenElse: $ => prec.right(PREC.if_then_else,
      positional('if', $.Expr, 'then', $.Expr, 'else', $.Expr)),
    Expr_Group: $ => positional('(', $.Expr, ')'),
    Expr_Principal: _ => positional('principal'),
    Expr_Action: _ => positional('action'),
    Expr_Resource: _ => positional('resource'),
    Expr_Context: _ => positional('context'),
    Expr_True: _ => positional('true'),
    Expr_False: _ => positional('false'),
    Expr_IntLit: $ => positional($.CedarInt),
    Expr_StrLit: $ => positional($.CedarString),
    Expr_Ident: $ => positional($.CedarIdent),
    Expr_SetLit: $ => seq(
      num(0, '['),
      commaList(1, $.Expr),
      num(2, ']'),
    ),
    Expr_RecordLit: $ => seq(
      num(0, '{'),
      commaList(1, $.RecordField),
      num(2, '}'),
    ),
    Expr_FuncCall: $ => seq(
      num(0, $.CedarIdent),
      num(1, '('),
      commaList(2, $.Expr),
      num(3, ')'),
    ),

    RelOp: $ => choice(
      $.RelOp_Eq, $.RelOp_Neq, $.RelOp_Lt, $.RelOp_Lte, $.RelOp_Gt, $.RelOp_Gte,
    ),
    RelOp_Eq: _ => positional('=='),
    RelOp_Neq: _ => positional('!='),
    RelOp_Lt: _ => positional('<'),
    RelOp_Lte: _ => positional('<='),
    RelOp_Gt: _ => positional('>'),
    RelOp_Gte: _ => positional('>='),

    CallArgs: $ => seq(
      field('_lp', '('),
      commaList('args', $.Expr),
      field('_rp', ')'),
    ),

    RecordField: $ => seq(
      field('key', $.CedarRecordKey),
      field('_colon', ':'),
      field('value', $.Expr),
    ),

    // Hidden, so it leaves no node in the tree; a real token (not a bare
    // separator pattern) so that nothing inside it is ever read as a token.
    _comment: _ => token(seq('//', /[^\n]*/)),

    CedarIdent: _ => IDENT,
    CedarString: _ => STRING,
    // A minus sign directly before the digits belongs to the literal; where a
    // number cannot start, the lexer never tries this token.
    CedarInt: _ => /-?[0-9]+/,
    CedarPath: _ => token(seq(IDENT, repeat(seq('::', IDENT)))),
    CedarRecordKey: _ => token(choice(IDENT, STRING)),
  },
});
