/**
 * Cedar schema grammar (`Schema`) for the tree-sitter generator.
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

const KEYWORDS = ['namespace', 'entity', 'action', 'type', 'in', 'appliesTo', 'principal', 'resource',
  'context', 'tags', 'enum', 'Set'];

// One or more `rule` separated by `,` with no trailing comma.
function commaSep1(rule) {
  return seq(rule, repeat(seq(',', rule)));
}

// Turns a string or regex into the DSL's rule object, as `field` would.
function normalizeRule(rule) {
  return seq(rule, blank()).members[0];
}

// A field with a numbered name. The DSL's `field` only admits identifier-like
// names, so the field node is written out directly; the generator itself
// accepts any name.
function num(index, rule) {
  return {type: 'FIELD', name: String(index), content: normalizeRule(rule)};
}

// Numbered fields for the positional children of a variant.
function positional(...items) {
  return seq(...items.map((item, i) => num(i, item)));
}

module.exports = grammar({
  name: 'cedarschema',

  word: $ => $.SchemaIdent,

  extras: $ => [
    /[\t\n\x0B\f\r ]/,
    $._comment,
  ],

  rules: {
    source_file: $ => repeat(field('items', $.SchemaItem)),

    SchemaItem: $ => choice(
      $.SchemaItem_Namespace,
      $.SchemaItem_Entity,
      $.SchemaItem_Action,
      $.SchemaItem_TypeDecl,
    ),
    SchemaItem_Namespace: $ => positional($.NamespaceDecl),
    SchemaItem_Entity: $ => positional($.EntityDecl),
    SchemaItem_Action: $ => positional($.ActionDecl),
    SchemaItem_TypeDecl: $ => positional($.TypeAliasDecl),

    // `@doc("...")` or `@key`, before any declaration or attribute.
    Annotation: $ => seq(
      field('_at', '@'),
      field('key', $.SchemaAnyIdent),
      optional(seq(field('_lp', '('), field('value', $.SchemaString), field('_rp', ')'))),
    ),

    NamespaceDecl: $ => seq(
      repeat(field('annotations', $.Annotation)),
      field('_kw', 'namespace'),
      field('path', $.SchemaPath),
      field('_lb', '{'),
      repeat(field('decls', $.NamespaceInnerDecl)),
      field('_rb', '}'),
    ),

    // Namespaces do not nest.
    NamespaceInnerDecl: $ => choice(
      $.NamespaceInnerDecl_Entity,
      $.NamespaceInnerDecl_Action,
      $.NamespaceInnerDecl_TypeDecl,
    ),
    NamespaceInnerDecl_Entity: $ => positional($.EntityDecl),
    NamespaceInnerDecl_Action: $ => positional($.ActionDecl),
    NamespaceInnerDecl_TypeDecl: $ => positional($.TypeAliasDecl),

    // `entity A, B in [G] = { ... } tags T;` or `entity Color enum ["red"];`.
    EntityDecl: $ => seq(
      repeat(field('annotations', $.Annotation)),
      field('_kw', 'entity'),
      field('name', $.SchemaIdent),
      repeat(field('extra_names', $.ExtraName)),
      optional(choice(
        field('enum', $.EntityEnum),
        seq(
          optional(field('parents', $.EntityParents)),
          optional(seq(optional(field('_eq', '=')), field('body', $.RecordType))),
          optional(field('tags', $.EntityTags)),
        ),
      )),
      field('_semi', ';'),
    ),

    ExtraName: $ => seq(
      field('_comma', ','),
      field('name', $.SchemaIdent),
    ),

    EntityEnum: $ => seq(
      field('_kw', 'enum'),
      field('_lb', '['),
      field('values', commaSep1($.SchemaString)),
      field('_rb', ']'),
    ),

    EntityTags: $ => seq(
      field('_kw', 'tags'),
      field('ty', $.TypeExpr),
    ),

    EntityParents: $ => choice($.EntityParents_Single, $.EntityParents_List),
    EntityParents_Single: $ => positional('in', $.TypePath),
    EntityParents_List: $ => seq(
      num(0, 'in'),
      num(1, '['),
      optional(num(2, commaSep1($.TypePath))),
      num(3, ']'),
    ),

    // Takes every following `::` and identifier: `A::B::C` is one path.
    TypePath: $ => seq(
      field('head', $.SchemaIdent),
      repeat(field('tail', $.TypePathSegment)),
    ),

    TypePathSegment: $ => seq(
      field('_sep', '::'),
      field('name', $.SchemaIdent),
    ),

    ActionDecl: $ => seq(
      repeat(field('annotations', $.Annotation)),
      field('_kw', 'action'),
      field('name', $.SchemaNameOrString),
      repeat(field('extra_names', $.ExtraActionName)),
      optional(field('parents', $.ActionParents)),
      optional(field('applies_to', $.AppliesTo)),
      field('_semi', ';'),
    ),

    ExtraActionName: $ => seq(
      field('_comma', ','),
      field('name', $.SchemaNameOrString),
    ),

    ActionParents: $ => choice($.ActionParents_Single, $.ActionParents_List),
    ActionParents_Single: $ => positional('in', $.ActionRef),
    ActionParents_List: $ => seq(
      num(0, 'in'),
      num(1, '['),
      optional(num(2, commaSep1($.ActionRef))),
      num(3, ']'),
    ),

    ActionRef: $ => field('name', $.SchemaActionRefToken),

    // Entries separated by commas, the last one may keep its comma.
    AppliesTo: $ => seq(
      field('_kw', 'appliesTo'),
      field('_lb', '{'),
      field('decls', seq(commaSep1($.AppliesToDecl), optional(','))),
      field('_rb', '}'),
    ),

    AppliesToDecl: $ => choice(
      $.AppliesToDecl_Principal,
      $.AppliesToDecl_Resource,
      $.AppliesToDecl_Context,
    ),
    AppliesToDecl_Principal: $ => positional('principal', ':', $.EntityTypes),
    AppliesToDecl_Resource: $ => positional('resource', ':', $.EntityTypes),
    AppliesToDecl_Context: $ => positional('context', ':', $.TypeExpr),

    // One entity type or a bracketed list of them.
    EntityTypes: $ => choice($.EntityTypes_Single, $.EntityTypes_List),
    EntityTypes_Single: $ => positional($.TypePath),
    EntityTypes_List: $ => seq(
      num(0, '['),
      optional(num(1, commaSep1($.TypePath))),
      num(2, ']'),
    ),

    TypeExpr: $ => choice($.TypeExpr_SetType, $.TypeExpr_Named, $.TypeExpr_Record),
    TypeExpr_SetType: $ => positional('Set', '<', $.TypeExpr, '>'),
    TypeExpr_Named: $ => positional($.TypePath),
    TypeExpr_Record: $ => positional($.RecordType),

    // Fields separated by commas, the last one may keep its comma.
    RecordType: $ => seq(
      field('_lb', '{'),
      optional(field('fields', seq(commaSep1($.FieldDecl), optional(',')))),
      field('_rb', '}'),
    ),

    FieldDecl: $ => seq(
      repeat(field('annotations', $.Annotation)),
      field('name', $.SchemaNameOrString),
      optional(field('optional', $.QuestionMark)),
      field('_colon', ':'),
      field('ty', $.TypeExpr),
    ),

    QuestionMark: _ => field('_q', '?'),

    TypeAliasDecl: $ => seq(
      repeat(field('annotations', $.Annotation)),
      field('_kw', 'type'),
      field('name', $.SchemaIdent),
      field('_eq', '='),
      field('ty', $.TypeExpr),
      field('_semi', ';'),
    ),

    // Hidden, so it leaves no node in the tree; a real token (not a bare
    // separator pattern) so that nothing inside it is ever read as a token.
    _comment: _ => token(seq('//', /[^\n]*/)),

    // Annotation keys may be any word, the schema's keywords included.
    SchemaAnyIdent: $ => choice($.SchemaIdent, ...KEYWORDS.map((w) => alias(w, $.SchemaKeywordName))),

    SchemaIdent: _ => IDENT,
    SchemaString: _ => STRING,
    SchemaPath: _ => token(seq(IDENT, repeat(seq('::', IDENT)))),
    SchemaNameOrString: _ => token(choice(IDENT, STRING)),
    SchemaActionRefToken: _ => token(seq(repeat(seq(IDENT, '::')), choice(IDENT, STRING))),
  },
});
