// Generated grammar of Lirn, read by the editor features. Every rule is a
// visible node; an enumeration is a node whose only child is the node of the
// chosen variant (`Expr` -> `Expr_Or`). Fields named `0`, `1`, ... label the
// positional children of a variant; fields starting with `_` label keywords
// and punctuation and carry no value in the typed records.

// The generator's `field` helper accepts only identifier-like names, so
// numbered fields are written as raw FIELD rules, which the generator takes
// as they are.
function f(name, rule) {
  if (/^[0-9]+$/.test(name)) {
    return {type: 'FIELD', name, content: normalizeRule(rule)};
  }
  return field(name, rule);
}

// Strings become anonymous tokens; everything else is already a rule.
function normalizeRule(rule) {
  return typeof rule === 'string' ? {type: 'STRING', value: rule} : rule;
}

// A comma-separated list labelled as one field, commas included.
function commaList(name, rule) {
  return optional(f(name, seq(rule, repeat(seq(',', rule)))));
}

module.exports = grammar({
  name: 'lirn',

  word: $ => $.LirnIdent,

  extras: $ => [
    /[ \t\n\x0B\x0C\r]/,
    // A line comment is a real (hidden) token: a bare pattern here would be
    // merged into the whitespace skipping, where the lexer may stop inside
    // the comment and read its words as tokens.
    $._comment,
  ],

  rules: {
    source_file: $ => repeat(f('items', $.TopLevelItem)),

    TopLevelItem: $ => choice(
      $.TopLevelItem_Rule,
      $.TopLevelItem_Test,
      $.TopLevelItem_UseSchema,
      $.TopLevelItem_Mod,
      $.TopLevelItem_Assert,
      $.TopLevelItem_Import,
    ),
    TopLevelItem_Rule: $ => f('0', $.RuleDef),
    TopLevelItem_Test: $ => f('0', $.TestBlock),
    TopLevelItem_UseSchema: $ => f('0', $.UseSchema),
    TopLevelItem_Mod: $ => f('0', $.ModDef),
    TopLevelItem_Assert: $ => f('0', $.AssertDef),
    TopLevelItem_Import: $ => f('0', $.ImportDef),

    ImportDef: $ => seq(f('_import_kw', 'import'), f('path', $.LirnString), f('_semi', ';')),

    UseSchema: $ => seq(f('_use_kw', 'use'), f('_schema_kw', 'schema'), f('_semi', ';')),

    ModDef: $ => seq(
      f('_mod_kw', 'mod'),
      optional(f('name', $.LirnIdent)),
      f('_lbrace', '{'),
      repeat(f('items', $.ModItem)),
      f('_rbrace', '}'),
      f('_semi', ';'),
    ),

    ModItem: $ => choice($.ModItem_Entity, $.ModItem_Abstract, $.ModItem_Action),
    ModItem_Entity: $ => f('0', $.EntityDef),
    ModItem_Abstract: $ => f('0', $.AbstractDef),
    ModItem_Action: $ => f('0', $.ActionDef),

    EntityDef: $ => seq(
      f('kind', $.EntityKind),
      f('name', $.LirnIdent),
      optional(f('in_clause', $.InClause)),
      optional(f('is_clause', $.IsClause)),
      f('_lbrace', '{'),
      repeat(f('fields', $.SchemaField)),
      f('_rbrace', '}'),
      f('_semi', ';'),
    ),

    EntityKind: $ => choice($.EntityKind_Actor, $.EntityKind_Resource),
    EntityKind_Actor: $ => f('0', 'actor'),
    EntityKind_Resource: $ => f('0', 'resource'),

    InClause: $ => seq(f('_in_kw', 'in'), f('parent', $.LirnIdent)),
    IsClause: $ => seq(f('_is_kw', 'is'), f('trait_name', $.LirnIdent)),

    AbstractDef: $ => seq(
      f('_abstract_kw', 'abstract'),
      f('name', $.LirnIdent),
      f('_lbrace', '{'),
      repeat(f('fields', $.SchemaField)),
      f('_rbrace', '}'),
      f('_semi', ';'),
    ),

    ActionDef: $ => seq(
      f('_action_kw', 'action'),
      f('name', $.LirnString),
      f('_appliesto_kw', 'appliesTo'),
      f('_lbrace', '{'),
      repeat(f('clauses', $.ActionClause)),
      f('_rbrace', '}'),
      f('_semi', ';'),
    ),

    ActionClause: $ => choice($.ActionClause_TypesClause, $.ActionClause_ContextClause),
    ActionClause_TypesClause: $ => f('0', $.ActionTypesClause),
    ActionClause_ContextClause: $ => f('0', $.ActionContextClause),

    ActionTypesClause: $ => seq(
      f('kind', $.LirnIdent),
      repeat(f('types', $.ActionTypeRef)),
      f('_comma', ','),
    ),

    ActionContextClause: $ => seq(
      f('_context_kw', 'context'),
      f('_lbrace', '{'),
      repeat(f('fields', $.SchemaField)),
      f('_rbrace', '}'),
    ),

    ActionTypeRef: $ => choice($.ActionTypeRef_Named, $.ActionTypeRef_Pipe),
    ActionTypeRef_Named: $ => f('0', $.LirnIdent),
    ActionTypeRef_Pipe: $ => seq(f('0', '|'), f('1', $.LirnIdent)),

    SchemaField: $ => seq(
      f('name', $.LirnIdent),
      optional(f('optional', '?')),
      f('ty', $.SchemaTypeRef),
      f('_comma', ','),
    ),

    SchemaTypeRef: $ => choice($.SchemaTypeRef_Named, $.SchemaTypeRef_SetOf),
    SchemaTypeRef_Named: $ => f('0', $.LirnIdent),
    SchemaTypeRef_SetOf: $ => seq(f('0', 'Set'), f('1', '<'), f('2', $.SchemaTypeRef), f('3', '>')),

    AssertDef: $ => seq(
      f('_assert_kw', 'assert'),
      f('name', $.LirnIdent),
      optional(f('type_params', $.AssertTypeParams)),
      optional(f('body', $.RuleBody)),
      f('_semi', ';'),
    ),

    AssertTypeParams: $ => seq(
      f('_lt', '<'),
      f('first', $.AssertTypeParam),
      repeat(f('rest', $.AssertTypeParamTail)),
      f('_gt', '>'),
    ),
    AssertTypeParam: $ => f('name', $.LirnIdent),
    AssertTypeParamTail: $ => seq(f('_comma', ','), f('name', $.LirnIdent)),

    TestBlock: $ => seq(
      f('_test_kw', 'test'),
      f('name', $.LirnString),
      f('_lbrace', '{'),
      repeat(f('items', $.TestItem)),
      f('_rbrace', '}'),
    ),

    TestItem: $ => choice($.TestItem_Entity, $.TestItem_ExpectSimple, $.TestItem_ExpectBlock),
    TestItem_Entity: $ => f('0', $.TestEntity),
    TestItem_ExpectSimple: $ => f('0', $.ExpectSimple),
    TestItem_ExpectBlock: $ => f('0', $.ExpectBlock),

    TestEntity: $ => seq(
      f('kind', $.LirnIdent),
      f('_lbrace', '{'),
      repeat(f('fields', $.TestField)),
      f('_rbrace', '}'),
    ),

    TestField: $ => seq(
      f('key', $.LirnIdent),
      f('_colon', ':'),
      f('value', $.TestValue),
      f('_comma', ','),
    ),

    TestValue: $ => choice(
      $.TestValue_StringLit,
      $.TestValue_NumberLit,
      $.TestValue_True,
      $.TestValue_False,
    ),
    TestValue_StringLit: $ => f('0', $.LirnString),
    TestValue_NumberLit: $ => f('0', $.LirnNumber),
    TestValue_True: $ => f('0', 'true'),
    TestValue_False: $ => f('0', 'false'),

    ExpectSimple: $ => seq(f('_expect_kw', 'expect'), f('effect', $.Effect)),

    ExpectBlock: $ => seq(
      f('_expect_kw', 'expect'),
      f('_lbrace', '{'),
      repeat(f('entries', $.ExpectEntry)),
      f('_rbrace', '}'),
    ),

    ExpectEntry: $ => seq(f('effect', $.Effect), f('name', $.LirnIdent), f('_comma', ',')),

    RuleDef: $ => seq(
      f('effect', $.Effect),
      f('name', $.LirnIdent),
      optional(f('body', $.RuleBody)),
      f('_semi', ';'),
    ),

    RuleBody: $ => seq(f('_if', 'if'), f('expr', $.Expr)),

    Effect: $ => choice($.Effect_Allow, $.Effect_Deny),
    Effect_Allow: $ => f('0', 'allow'),
    Effect_Deny: $ => f('0', 'deny'),

    Expr: $ => choice(
      $.Expr_Or,
      $.Expr_And,
      $.Expr_Not,
      $.Expr_Group,
      $.Expr_Compare,
      $.Expr_InExpr,
      $.Expr_Forall,
      $.Expr_Exists,
      $.Expr_IsType,
      $.Expr_Has,
      $.Expr_Ref,
    ),
    Expr_Or: $ => prec.left(1, seq(f('0', $.Expr), f('1', 'or'), f('2', $.Expr))),
    Expr_And: $ => prec.left(2, seq(f('0', $.Expr), f('1', 'and'), f('2', $.Expr))),
    // No precedence: the operand extends over any following `and`/`or`.
    Expr_Not: $ => seq(f('0', 'not'), f('1', $.Expr)),
    Expr_Group: $ => seq(f('0', '('), f('1', $.Expr), f('2', ')')),
    Expr_Compare: $ => seq(f('0', $.Path), f('1', $.CompareOp), f('2', $.Pattern)),
    Expr_InExpr: $ => seq(f('0', $.Pattern), f('1', 'in'), f('2', $.Path)),
    Expr_Forall: $ => seq(
      f('0', 'forall'), f('1', $.LirnIdent), f('2', 'in'), f('3', $.Path), f('4', ':'), f('5', $.Expr),
    ),
    Expr_Exists: $ => seq(
      f('0', 'exists'), f('1', $.LirnIdent), f('2', 'in'), f('3', $.Path), f('4', ':'), f('5', $.Expr),
    ),
    Expr_IsType: $ => seq(f('0', $.Path), f('1', 'is'), f('2', $.LirnIdent)),
    Expr_Has: $ => seq(f('0', $.Path), f('1', 'has'), f('2', $.LirnIdent)),
    Expr_Ref: $ => f('0', $.Path),

    CompareOp: $ => choice(
      $.CompareOp_Eq,
      $.CompareOp_Ne,
      $.CompareOp_Le,
      $.CompareOp_Ge,
      $.CompareOp_Lt,
      $.CompareOp_Gt,
    ),
    CompareOp_Eq: $ => f('0', '=='),
    CompareOp_Ne: $ => f('0', '!='),
    CompareOp_Le: $ => f('0', '<='),
    CompareOp_Ge: $ => f('0', '>='),
    CompareOp_Lt: $ => f('0', '<'),
    CompareOp_Gt: $ => f('0', '>'),

    Path: $ => seq(f('head', $.LirnIdent), repeat(f('segments', $.PathSegment))),

    PathSegment: $ => choice($.PathSegment_Field, $.PathSegment_Index, $.PathSegment_Variable),
    PathSegment_Field: $ => seq(f('0', '.'), f('1', $.LirnIdent)),
    PathSegment_Index: $ => seq(f('0', '['), f('1', $.LirnDigits), f('2', ']')),
    PathSegment_Variable: $ => seq(f('0', '['), f('1', $.LirnIdent), f('2', ']')),

    Pattern: $ => choice(
      $.Pattern_StringLit,
      $.Pattern_NumberLit,
      $.Pattern_True,
      $.Pattern_False,
      $.Pattern_Null,
      $.Pattern_Wildcard,
      $.Pattern_Object,
      $.Pattern_Array,
      $.Pattern_PathRef,
    ),
    Pattern_StringLit: $ => f('0', $.LirnString),
    Pattern_NumberLit: $ => f('0', $.LirnNumber),
    Pattern_True: $ => f('0', 'true'),
    Pattern_False: $ => f('0', 'false'),
    Pattern_Null: $ => f('0', 'null'),
    Pattern_Wildcard: $ => f('0', '_'),
    Pattern_Object: $ => seq(f('0', '{'), commaList('1', $.ObjectField), f('2', '}')),
    Pattern_Array: $ => seq(f('0', '['), commaList('1', $.Pattern), f('2', ']')),
    Pattern_PathRef: $ => f('0', $.Path),

    ObjectField: $ => seq(f('key', $.LirnIdent), f('_colon', ':'), f('value', $.Pattern)),

    _comment: _ => token(seq('//', /[^\n]*/)),

    LirnIdent: _ => /[A-Za-z_][A-Za-z0-9_]*/,
    LirnString: _ => /"([^"\\]|\\[^\n])*"/,
    LirnNumber: _ => /-?[0-9]+(\.[0-9]+)?([eE][+-]?[0-9]+)?/,
    LirnDigits: _ => /[0-9]+/,
  },
});
