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
  // `x is T in g` takes the `in` for itself rather than ending at `T`.
  is_in: 5,
  additive: 6,
  multiplicative: 7,
  unary: 8,
  postfix: 9,
  has_path: 10,
};

// Names that are Cedar identifiers although this grammar has them as
// keywords: attribute names, record keys and annotation keys may use them.
const SOFT_KEYWORDS = ['principal', 'action', 'resource', 'context', 'permit', 'forbid', 'when', 'unless'];
const RESERVED = ['true', 'false', 'if', 'then', 'else', 'in', 'is', 'like', 'has'];
// `when` and `unless` are names to Cedar (an entity type may be called
// `when`), so they are reserved only inside a condition, where a name that
// starts with them is far rarer than a condition left open before the next
// one (see Condition).
const CONDITION_WORDS = ['when', 'unless'];

// One or more `rule` separated by `,` with no trailing comma.
function commaSep1(rule) {
  return seq(rule, repeat(seq(',', rule)));
}

// A possibly empty comma-separated list that may end with a comma, labelled
// as one field.
function commaList(name, rule) {
  const list = seq(commaSep1(rule), optional(','));
  return optional(typeof name === 'number' ? num(name, list) : field(name, list));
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

  // Cedar's reserved words are never names, so the lexer reads them as
  // keywords wherever a name could stand.
  reserved: {
    global: _ => RESERVED,
    condition: _ => [...RESERVED, ...CONDITION_WORDS],
  },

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
      // The `;` may be missing here; the policy parser reports that. A
      // required `;` made a missing one cost quadratic time: the next
      // `permit` reads as a name there, no single MISSING token explains it,
      // and error recovery grows one error over the rest of the file,
      // copying it at every step.
      optional(field('_semi', ';')),
    ),

    Annotation: $ => seq(
      field('_at', '@'),
      field('key', $.AnnotationKey),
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

    ScopeConstraint: $ => choice(
      $.ScopeConstraint_Eq,
      $.ScopeConstraint_In,
      $.ScopeConstraint_Is,
      $.ScopeConstraint_IsIn,
    ),
    ScopeConstraint_Eq: $ => positional('==', $.ScopeTarget),
    ScopeConstraint_In: $ => positional('in', $.ScopeTarget),
    ScopeConstraint_Is: $ => positional('is', $.CedarName),
    ScopeConstraint_IsIn: $ => positional('is', $.CedarName, 'in', $.ScopeTarget),

    // An entity, or in a template the slot of the scope's variable.
    ScopeTarget: $ => choice($.ScopeTarget_Entity, $.ScopeTarget_Slot),
    ScopeTarget_Entity: $ => positional($.EntityRef),
    ScopeTarget_Slot: $ => positional($.CedarSlot),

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
      field('type', $.CedarName),
      field('_sep', '::'),
      field('id', $.CedarString),
    ),

    // `Ns::User`, left-recursive so that the `::` before an entity's string
    // id needs no look-ahead past it; comments may stand between the parts.
    CedarName: $ => choice(
      field('name', $.CedarIdent),
      seq(field('namespace', $.CedarName), field('_sep', '::'), field('name', $.CedarIdent)),
    ),

    Condition: $ => choice($.Condition_When, $.Condition_Unless),
    // The expression and the `}` may be missing here; the policy parser
    // reports that. As grammar errors they made `when { when { when { …`
    // quadratic: the inner `when` read as a name, no single missing token
    // explained it, and error recovery grew one error over the rest of the
    // file, copying it at every step.
    Condition_When: $ => seq(num(0, 'when'), num(1, '{'), optional(num(2, reserved('condition', $.Expr))), optional(num(3, '}'))),
    Condition_Unless: $ => seq(num(0, 'unless'), num(1, '{'), optional(num(2, reserved('condition', $.Expr))), optional(num(3, '}'))),

    // A bare name is no expression in Cedar: the only variables are
    // principal, action, resource and context, and a name stands only
    // before `::` or `(`.
    Expr: $ => choice(
      $.Expr_Or,
      $.Expr_And,
      $.Expr_Relation,
      $.Expr_InExpr,
      $.Expr_Has,
      $.Expr_Like,
      $.Expr_Is,
      $.Expr_IsIn,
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
      $.Expr_Entity,
      $.Expr_SetLit,
      $.Expr_RecordLit,
      $.Expr_FuncCall,
    ),

    Expr_Or: $ => prec.left(PREC.or, positional($.Expr, '||', $.Expr)),
    Expr_And: $ => prec.left(PREC.and, positional($.Expr, '&&', $.Expr)),
    Expr_Relation: $ => prec.left(PREC.relation, positional($.Expr, $.RelOp, $.Expr)),
    Expr_InExpr: $ => prec.left(PREC.relation, positional($.Expr, 'in', $.Expr)),
    Expr_Has: $ => prec.left(PREC.relation, positional($.Expr, 'has', $.HasPath)),
    Expr_Like: $ => prec.left(PREC.relation, positional($.Expr, 'like', $.CedarString)),
    Expr_Is: $ => prec.left(PREC.relation, positional($.Expr, 'is', $.CedarName)),
    Expr_IsIn: $ => prec.left(PREC.is_in, positional($.Expr, 'is', $.CedarName, 'in', $.Expr)),
    Expr_Add: $ => prec.left(PREC.additive, positional($.Expr, '+', $.Expr)),
    Expr_Sub: $ => prec.left(PREC.additive, positional($.Expr, '-', $.Expr)),
    Expr_Mul: $ => prec.left(PREC.multiplicative, positional($.Expr, '*', $.Expr)),
    Expr_Not: $ => prec(PREC.unary, positional('!', $.Expr)),
    Expr_Neg: $ => prec(PREC.unary, positional('-', $.Expr)),
    Expr_MemberAccess: $ => prec.left(PREC.postfix, seq(
      num(0, $.Expr),
      num(1, '.'),
      num(2, $.CedarAnyIdent),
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
    Expr_Entity: $ => positional($.EntityRef),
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
      num(0, $.CedarName),
      num(1, '('),
      commaList(2, $.Expr),
      num(3, ')'),
    ),

    // The tested attribute of `has`: one name, a dotted path of names, or a
    // string.
    HasPath: $ => choice($.HasPath_Names, $.HasPath_Str),
    HasPath_Names: $ => positional($.AttrPath),
    // `a.b.c`, left-recursive; after `has` a `.name` extends the path rather
    // than reading an attribute of the test's result.
    AttrPath: $ => choice(
      field('name', $.CedarAnyIdent),
      prec.left(PREC.has_path, seq(field('parent', $.AttrPath), field('_dot', '.'), field('name', $.CedarAnyIdent))),
    ),
    HasPath_Str: $ => positional($.CedarString),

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
      field('key', $.RecordKey),
      field('_colon', ':'),
      field('value', $.Expr),
    ),

    // Hidden, so it leaves no node in the tree; a real token (not a bare
    // separator pattern) so that nothing inside it is ever read as a token.
    _comment: _ => token(seq('//', /[^\n]*/)),

    // An identifier, including the words this grammar reads as keywords but
    // Cedar does not reserve: attribute names and record keys.
    CedarAnyIdent: $ => choice($.CedarIdent, ...SOFT_KEYWORDS.map((w) => alias(w, $.CedarKeywordName))),
    // Annotation keys may be any word at all, reserved ones included.
    AnnotationKey: $ => choice($.CedarAnyIdent, ...RESERVED.map((w) => alias(w, $.CedarKeywordName))),
    RecordKey: $ => choice($.CedarAnyIdent, $.CedarString),

    CedarIdent: _ => IDENT,
    // `?principal` or `?resource`.
    CedarSlot: _ => token(seq('?', IDENT)),
    CedarString: _ => STRING,
    // A minus sign directly before the digits belongs to the literal; where a
    // number cannot start, the lexer never tries this token.
    CedarInt: _ => /-?[0-9]+/,
  },
});
