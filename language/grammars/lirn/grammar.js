// Generated grammar of Lirn, read by the editor features. Every rule is a
// visible node; an enumeration is a node whose only child is the node of the
// chosen variant (`TestValue` -> `TestValue_Object`), except the enumerations
// listed in `inline` (items, conditions, patterns, path segments and the
// choices of a keyword): there the variant's node stands in the
// enumeration's place, and where the variant only wraps another record
// (`RuleDef`, an item), that record's node does. Every node costs the tree an
// allocation, and those wrappers held two fifths of a policy file's tree. A
// variant that is one keyword is a named leaf (`Effect_Allow`). Fields named
// `0`, `1`, ... label the positional children of a variant; fields starting
// with `_` label keywords and punctuation and carry no value in the typed
// records.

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

// The word comparison operators: infix words between a path and a pattern.
const WORD_OPERATORS = [
  ['ContainsAll', 'containsAll'],
  ['ContainsAny', 'containsAny'],
  ['IsInRange', 'isInRange'],
  ['IsIpv4', 'isIpv4'],
  ['IsIpv6', 'isIpv6'],
  ['IsLoopback', 'isLoopback'],
  ['IsMulticast', 'isMulticast'],
  ['LessThan', 'lessThan'],
  ['LessThanOrEqual', 'lessThanOrEqual'],
  ['GreaterThan', 'greaterThan'],
  ['GreaterThanOrEqual', 'greaterThanOrEqual'],
];

// Operators and operands written after a complete condition: the grammar
// takes them (see ExtraOperand) and the records refuse them.
function extras_after($) {
  return repeat(f('extra', $.ExtraOperand));
}

// The reserved words of Lirn (those the compiler never reads as a name).
const RESERVED_WORDS = [
  'allow', 'deny', 'if', 'and', 'or', 'not', 'in', 'forall', 'exists', 'has', 'like', 'use',
  'mod', 'assert', 'abstract', 'import', 'test', 'expect', 'is', 'true', 'false', 'null',
];

// A rule's name may be any of them but `if`, which starts the body
// (`allow test if …`).
const RULE_NAME_WORDS = RESERVED_WORDS.filter(word => word !== 'if');

// A rule's or an assert's condition and the `;` after it, which the grammar
// lets go missing and the records require (see `required` in the typed
// extraction): as a grammar error, each item of `assert A if a == 1⏎` over a
// whole file sent error recovery through every reduction from the last token
// up to the item, trying each token in each state, and that was most of the
// file's parse time. Nothing else can follow a condition there, since every
// item starts with a reserved word, so leaving the `;` out reads the same.
function bodyThenSemicolon(body) {
  return seq(f('body', body), optional(f('_semi', ';')));
}

// The patterns that are literal values (all but a path).
function literalPatterns($) {
  return [
    alias($.LirnString, $.Pattern_StringLit),
    alias($.LirnNumber, $.Pattern_NumberLit),
    alias('true', $.Pattern_True),
    alias('false', $.Pattern_False),
    alias('null', $.Pattern_Null),
    alias('_', $.Pattern_Wildcard),
    $.Pattern_Object,
    $.Pattern_Array,
  ];
}

// The single conditions: the operands of `and`, the condition after `not`.
function conditions($) {
  return [
    $.Expr_Not,
    $.Expr_Group,
    $.Expr_Compare,
    $.Expr_InExpr,
    $.Expr_PathIn,
    $.Expr_InList,
    $.Expr_Forall,
    $.Expr_Exists,
    $.Expr_IsType,
    $.Expr_Has,
    $.Expr_HasPrefix,
    $.Expr_Like,
    $.Expr_QualifiedRef,
    $.Expr_Ref,
  ];
}

// What stands for a missing `and` after a complete condition (see
// ExtraOperand): `not` with its optional operand, a dotted path, a group.
function extraWithoutOperator($) {
  return [
    prec.right(seq(f('operator', 'not'), optional(f('operand', $._ExtraValue)))),
    f('operand', choice(alias($._DottedPath, $.Path), seq('(', $._ExtraExpr, ')'))),
  ];
}

module.exports = grammar({
  name: 'lirn',

  word: $ => $.LirnIdent,

  // A hidden rule that is not inlined is still a node of its own in the tree.
  inline: $ => [
    $._ExtraValue, $._LiteralPattern, $._ExtraExpr, $._Expr, $._AndLevel, $._Condition, $._Pattern, $._PathSegment, $._Path,
    $._Effect, $._CompareOp, $._EntityKind, $._TopLevelItem, $._ModItem, $._ActionClause, $._TestItem,
  ],

  // The compiler's reserved words are never names, so the lexer reads them
  // as keywords wherever they stand. Without this a keyword where it cannot
  // go (`allow` right after a rule that lacks its `;`) reads as a name, no
  // single missing token explains it, and error recovery swallows the rest
  // of the file into one error that it copies at every step (quadratic).
  // `schema`, `actor`, `resource`, `action` and the word operators stay
  // names where a name fits, as the compiler reads them.
  reserved: {
    global: _ => RESERVED_WORDS,
  },

  extras: $ => [
    // Any Unicode white space separates tokens, as in the compiler.
    /\p{White_Space}/,
    // A line comment is a real (hidden) token: a bare pattern here would be
    // merged into the whitespace skipping, where the lexer may stop inside
    // the comment and read its words as tokens.
    $._comment,
  ],

  rules: {
    source_file: $ => repeat(f('items', $._TopLevelItem)),

    _TopLevelItem: $ => choice($.RuleDef, $.TestBlock, $.UseSchema, $.ModDef, $.AssertDef, $.ImportDef),

    ImportDef: $ => seq(f('_import_kw', 'import'), f('path', $.LirnString), f('_semi', ';')),

    UseSchema: $ => seq(f('_use_kw', 'use'), f('_schema_kw', 'schema'), f('_semi', ';')),

    // The `;` after an item and after the block may be left out.
    ModDef: $ => seq(
      f('_mod_kw', 'mod'),
      optional(f('name', $.LirnIdent)),
      f('_lbrace', '{'),
      repeat(seq(f('items', $._ModItem), optional(';'))),
      f('_rbrace', '}'),
      optional(f('_semi', ';')),
    ),

    _ModItem: $ => choice($.EntityDef, $.AbstractDef, $.ActionDef),

    EntityDef: $ => seq(
      f('kind', $._EntityKind),
      f('name', $.LirnIdent),
      optional(f('in_clause', $.InClause)),
      optional(f('is_clause', $.IsClause)),
      optional(seq(f('_lbrace', '{'), repeat(f('fields', $.SchemaField)), f('_rbrace', '}'))),
    ),

    _EntityKind: $ => choice(alias('actor', $.EntityKind_Actor), alias('resource', $.EntityKind_Resource)),

    InClause: $ => seq(f('_in_kw', 'in'), f('parent', $.LirnIdent)),
    IsClause: $ => seq(f('_is_kw', 'is'), f('trait_name', $.LirnIdent)),

    AbstractDef: $ => seq(
      f('_abstract_kw', 'abstract'),
      f('name', $.LirnIdent),
      optional(seq(f('_lbrace', '{'), repeat(f('fields', $.SchemaField)), f('_rbrace', '}'))),
    ),

    ActionDef: $ => seq(
      f('_action_kw', 'action'),
      f('name', choice($.LirnString, $.LirnIdent)),
      optional(seq(
        f('_appliesto_kw', 'appliesTo'),
        f('_lbrace', '{'),
        repeat(f('clauses', $._ActionClause)),
        f('_rbrace', '}'),
      )),
    ),

    _ActionClause: $ => choice($.ActionTypesClause, $.ActionContextClause),

    ActionTypesClause: $ => seq(
      f('kind', $._EntityKind),
      f('types', $.LirnIdent),
      repeat(seq(f('_pipe', '|'), f('types', $.LirnIdent))),
      optional(f('_comma', ',')),
    ),

    ActionContextClause: $ => seq(
      f('_context_kw', 'context'),
      f('_lbrace', '{'),
      repeat(f('fields', $.SchemaField)),
      f('_rbrace', '}'),
      optional(f('_comma', ',')),
    ),

    SchemaField: $ => seq(
      f('name', $.LirnIdent),
      optional(f('optional', '?')),
      f('ty', $.SchemaTypeRef),
      optional(f('_comma', ',')),
    ),

    // `A | B | null`: the first member may be any type, the others are names.
    SchemaTypeRef: $ => choice($.SchemaTypeRef_Union, $._SchemaTypeAtom),
    _SchemaTypeAtom: $ => choice($.SchemaTypeRef_Named, $.SchemaTypeRef_SetOf, $.SchemaTypeRef_Record),
    SchemaTypeRef_Named: $ => f('0', $._TypeName),
    SchemaTypeRef_SetOf: $ => seq(f('0', 'Set'), f('1', '<'), f('2', $.SchemaTypeRef), f('3', '>')),
    SchemaTypeRef_Record: $ => seq(f('0', '{'), repeat(f('fields', $.SchemaField)), f('2', '}')),
    SchemaTypeRef_Union: $ => seq(
      f('first', alias($._SchemaTypeAtom, $.SchemaTypeRef)),
      repeat1(seq(f('_pipe', '|'), f('rest', $._TypeName))),
    ),
    // A bare `Set` and `null` are type names too.
    _TypeName: $ => choice($.LirnIdent, alias('Set', $.LirnIdent), alias('null', $.LirnIdent)),

    // An `if` or `is` without a condition is no error here, for the reason
    // given at RuleDef; the records report the missing body. The `;` after a
    // body is optional for the reason given at bodyThenSemicolon.
    AssertDef: $ => seq(
      f('_assert_kw', 'assert'),
      f('name', $.LirnIdent),
      optional(f('type_params', $.AssertTypeParams)),
      choice(bodyThenSemicolon($.AssertBody), seq(f('_kw', choice('if', 'is')), optional(f('_semi', ';')))),
    ),

    AssertTypeParams: $ => seq(
      f('_lt', '<'),
      f('first', $.AssertTypeParam),
      repeat(f('rest', $.AssertTypeParamTail)),
      f('_gt', '>'),
    ),
    AssertTypeParam: $ => f('name', $.LirnIdent),
    AssertTypeParamTail: $ => seq(f('_comma', ','), f('name', $.LirnIdent)),

    // `assert A if …` and `assert A is …` mean the same.
    AssertBody: $ => seq(f('_kw', choice('if', 'is')), f('expr', $._Expr)),

    TestBlock: $ => seq(
      f('_test_kw', 'test'),
      f('name', $.LirnString),
      f('_lbrace', '{'),
      repeat(f('items', $._TestItem)),
      f('_rbrace', '}'),
    ),

    _TestItem: $ => choice($.TestEntity, $.ExpectSimple, $.ExpectBlock),

    // `principal { id: "a" }`, or the shorthand `principal "a"` for the id.
    TestEntity: $ => seq(
      f('kind', $.LirnIdent),
      choice(
        seq(f('_lbrace', '{'), repeat(f('fields', $.TestField)), f('_rbrace', '}')),
        f('value', alias($._TestScalarOrArray, $.TestValue)),
      ),
    ),

    // Commas are kept in the records, so formatting keeps the text's own.
    TestField: $ => seq(
      f('key', $.LirnIdent),
      f('_colon', ':'),
      f('value', $.TestValue),
      optional(f('comma', ',')),
    ),

    TestValue: $ => choice($._TestScalarOrArray, $.TestValue_Object),
    _TestScalarOrArray: $ => choice(
      $.TestValue_StringLit,
      $.TestValue_NumberLit,
      alias('true', $.TestValue_True),
      alias('false', $.TestValue_False),
      alias('null', $.TestValue_Null),
      $.TestValue_Array,
    ),
    TestValue_StringLit: $ => f('0', $.LirnString),
    TestValue_NumberLit: $ => f('0', $.LirnNumber),
    TestValue_Object: $ => seq(f('0', '{'), repeat(f('fields', $.TestField)), f('2', '}')),
    TestValue_Array: $ => seq(f('0', '['), repeat(f('items', $.TestArrayItem)), f('2', ']')),
    TestArrayItem: $ => seq(f('value', $.TestValue), optional(f('comma', ','))),

    ExpectSimple: $ => seq(f('_expect_kw', 'expect'), f('effect', $._Effect)),

    ExpectBlock: $ => seq(
      f('_expect_kw', 'expect'),
      f('_lbrace', '{'),
      repeat(f('entries', $.ExpectEntry)),
      f('_rbrace', '}'),
    ),

    ExpectEntry: $ => seq(f('effect', $._Effect), f('name', $.LirnIdent), optional(f('comma', ','))),

    // A rule without a name is named after its effect. An `if` without a
    // condition is left to the compiler, whose error is shown whenever the
    // grammar finds none: as a grammar error it made `allow r if allow r if …`
    // quadratic, since no single missing token explains the `allow` after
    // `if` and error recovery grew one error over the rest of the file,
    // copying it at every step. Now a missing `;` explains each one.
    RuleDef: $ => seq(
      f('effect', $._Effect),
      optional(f('name', choice($.LirnIdent, $.LirnString, ...RULE_NAME_WORDS.map(w => alias(w, $.LirnIdent))))),
      choice(bodyThenSemicolon($.RuleBody), seq(f('_if', 'if'), optional(f('_semi', ';'))), f('_semi', ';')),
    ),

    RuleBody: $ => seq(f('_if', 'if'), f('expr', $._Expr)),

    _Effect: $ => choice(alias('allow', $.Effect_Allow), alias('deny', $.Effect_Deny)),

    // Conditions in three levels: `or` chains of `and` chains of single
    // conditions. A chain is one node with all its operands, so a long
    // chain is flat, not nested; only parentheses, `not` and quantifiers nest.
    _Expr: $ => choice($.Expr_Or, $._AndLevel),
    _AndLevel: $ => choice($.Expr_And, $._Condition),
    _Condition: $ => choice(...conditions($)),
    // Right-leaning, so that a chain inside a quantifier's body keeps going
    // rather than ending the quantifier.
    Expr_Or: $ => prec.right(1, seq(
      f('operands', $._AndLevel),
      repeat1(seq(f('_or', 'or'), f('operands', $._AndLevel))),
    )),
    Expr_And: $ => prec.right(2, seq(
      f('operands', $._Condition),
      repeat1(seq(f('_and', 'and'), f('operands', $._Condition))),
    )),
    // `not` applies to the single condition after it.
    Expr_Not: $ => seq(f('0', 'not'), f('1', $._Condition)),
    Expr_Group: $ => seq(f('0', '('), f('1', $._Expr), f('2', ')'), extras_after($)),
    Expr_Compare: $ => seq(f('0', $._Path), f('1', $._CompareOp), f('2', $._Pattern), extras_after($)),
    // A value on the left: `"admin" in principal.roles`.
    Expr_InExpr: $ => seq(
      f('0', $._LiteralPattern), f('1', 'in'), f('2', $._Path), extras_after($),
    ),
    // A path on the left: `principal.role in context.allowed`.
    Expr_PathIn: $ => seq(f('0', $._Path), f('1', 'in'), f('2', $._Path), extras_after($)),
    // Commas between the values may be left out.
    Expr_InList: $ => seq(
      f('0', $._Path), f('1', 'in'), f('_lbracket', '['), repeat(f('values', $.ListItem)), f('_rbracket', ']'),
      extras_after($),
    ),
    ListItem: $ => seq(f('value', $._Pattern), optional(f('comma', ','))),
    // The body extends as far as it can, over any `and` and `or`.
    Expr_Forall: $ => prec.right(seq(
      f('0', 'forall'), f('1', $.LirnIdent), f('2', 'in'), f('3', $._Path), f('4', ':'), f('5', $._Expr),
    )),
    Expr_Exists: $ => prec.right(seq(
      f('0', 'exists'), f('1', $.LirnIdent), f('2', 'in'), f('3', $._Path), f('4', ':'), f('5', $._Expr),
    )),
    Expr_IsType: $ => seq(f('0', $._Path), f('1', 'is'), f('2', $.LirnIdent), extras_after($)),
    // `a has b.c`: the path after `has` continues the one before it.
    Expr_Has: $ => seq(f('0', $._Path), f('1', 'has'), f('2', $._Path), extras_after($)),
    Expr_HasPrefix: $ => seq(f('0', 'has'), f('1', $._Path), extras_after($)),
    Expr_Like: $ => seq(f('0', $._Path), f('1', 'like'), f('2', $.LirnString), extras_after($)),
    // Another operator and operand after a complete condition, where only
    // `and`, `or`, a closing parenthesis or the end may stand (`a == a == a`,
    // `a has b has c`). As a grammar error a long run of them was quadratic:
    // each operator sent error recovery back to the same place, and the error
    // there grew by one operand and was copied at every step. Taken here, it
    // is the records that report it as an error, so no reader can mistake the
    // text for the condition before it.
    // A `not`, a dotted path or a group there stands for a missing `and`
    // (`a not b not b …`, `a.b c.d c.d …`); the operand of `not` is optional
    // so that `a not has b` and `a not not b` stay flat. A bare path takes
    // only these kinds first: an operator after it is a comparison. A lone
    // name or literal is not taken: `x == 1 deny "b";` must still read as a
    // rule missing its `;` before the next one.
    // Each hidden rule on the way to a node is a node of its own in the tree,
    // which a long run of extra operands multiplies: `(a) (a) …` over 1 MB
    // held a quarter of a million of each, and allocating them was most of
    // its parse time. So the kinds without an operator are listed here
    // rather than reached through _ExtraWithoutOperator, _ExtraValue is
    // inlined, and a group's condition is an _ExtraExpr (see there).
    ExtraOperand: $ => choice(
      seq(
        f('operator', choice($._CompareOp, 'in', 'has', 'is', 'like', ':')),
        f('operand', $._ExtraValue),
      ),
      ...extraWithoutOperator($),
    ),
    _ExtraWithoutOperator: $ => choice(...extraWithoutOperator($)),
    _DottedPath: $ => prec.right(seq(f('head', $.LirnIdent), repeat1(f('segments', $._PathSegment)))),
    // An operand is a pattern's variant, a name, or a path with segments
    // (_DottedPath, as for a missing `and`), without the Pattern_PathRef and
    // Path nodes a pattern has above them: the records
    // never read an operand, and the nodes saved on each make a long run
    // like `q: a: a …` a third cheaper to parse.
    _ExtraValue: $ => choice(
      ...literalPatterns($), $.LirnIdent, alias($._DottedPath, $.Path), seq('(', $._ExtraExpr, ')'),
    ),
    // The condition in a group among the extra operands. A condition that an
    // `and` or `or` follows is still an operand of a chain, which the lower
    // precedence of the single variants asks for (in a quantifier's body,
    // `(forall x in p: a and b)`, both readings are open there). Only here:
    // on every condition the same precedence moved where error recovery
    // starts in unrelated broken text.
    _ExtraExpr: $ => choice($.Expr_Or, ...[$.Expr_And, ...conditions($)].map(rule => prec(-1, rule))),
    // `q: name`, a reference to an assert through its qualifier.
    Expr_QualifiedRef: $ => seq(f('0', $.LirnIdent), f('1', ':'), f('2', $.LirnIdent), extras_after($)),
    Expr_Ref: $ => seq(
      f('0', $._Path),
      optional(seq(f('extra', alias($._ExtraWithoutOperator, $.ExtraOperand)), extras_after($))),
    ),

    _CompareOp: $ => choice(
      alias('==', $.CompareOp_Eq),
      alias('!=', $.CompareOp_Ne),
      alias('<=', $.CompareOp_Le),
      alias('>=', $.CompareOp_Ge),
      alias('<', $.CompareOp_Lt),
      alias('>', $.CompareOp_Gt),
      ...WORD_OPERATORS.map(([name, word]) => alias(word, $['CompareOp_' + name])),
    ),

    // A path that is only a name is that name's token, a path with segments
    // a node over them (a path takes every segment that follows it: in a
    // list without commas `[a [0]]` holds the path `a[0]`). Inlined, so that
    // a lone name costs the tree no node of its own.
    _Path: $ => choice(prec.right(alias($.LirnIdent, $.Path)), alias($._DottedPath, $.Path)),

    _PathSegment: $ => choice(
      $.PathSegment_Field,
      $.PathSegment_DotIndex,
      $.PathSegment_Index,
      $.PathSegment_Variable,
    ),
    PathSegment_Field: $ => seq(f('0', '.'), f('1', $.LirnIdent)),
    PathSegment_DotIndex: $ => seq(f('0', '.'), f('1', $.LirnNumber)),
    PathSegment_Index: $ => seq(f('0', '['), f('1', $.LirnNumber), f('2', ']')),
    // `[name]`, or `[a.b.0]`, a path held in a variable.
    PathSegment_Variable: $ => seq(
      f('0', '['),
      f('1', $.LirnIdent),
      repeat(seq(f('_dot', '.'), f('rest', choice($.LirnIdent, $.LirnNumber)))),
      f('2', ']'),
    ),

    // Inlined, as _LiteralPattern, the patterns before `in`: as a hidden node
    // each pattern was a node more, which a list of half a million numbers
    // paid for with a sixth of its parse time.
    _Pattern: $ => choice(...literalPatterns($), $.Pattern_PathRef),
    _LiteralPattern: $ => choice(...literalPatterns($)),
    Pattern_Object: $ => seq(f('0', '{'), commaList('1', $.ObjectField), f('2', '}')),
    Pattern_Array: $ => seq(f('0', '['), commaList('1', $._Pattern), f('2', ']')),
    Pattern_PathRef: $ => f('0', $._Path),

    ObjectField: $ => seq(f('key', choice($.LirnIdent, $.LirnString)), f('_colon', ':'), f('value', $._Pattern)),

    _comment: _ => token(seq('//', /[^\n]*/)),

    // Letters of any script start a name; `_` starts one only when a letter
    // or digit follows (a lone `_` is the wildcard).
    LirnIdent: _ => /[\p{Alphabetic}][\p{Alphabetic}\p{N}_]*|_[\p{Alphabetic}\p{N}][\p{Alphabetic}\p{N}_]*/,
    // A string may span lines; a backslash escapes any character, a line feed too.
    LirnString: _ => /"([^"\\]|\\(.|\n))*"/,
    // `1.` is a number; `-` belongs to the number only right before a digit.
    LirnNumber: _ => /-?[0-9]+(\.[0-9]*)?([eE][+-]?[0-9]+)?/,
  },
});
