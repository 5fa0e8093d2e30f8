; Colouring of Cedar schema files, in the capture names common to
; tree-sitter based editors. Each identifier is captured by one pattern only:
; editors disagree on which of two overlapping patterns wins.
;
; Comments cannot be coloured here: the grammar keeps them as hidden tokens.

[
  "namespace"
  "entity"
  "action"
  "type"
  "appliesTo"
  "principal"
  "resource"
  "context"
  "enum"
  "tags"
] @keyword

"in" @keyword.operator

"Set" @type.builtin

(SchemaPath) @module

(EntityDecl name: (SchemaIdent) @type)
(ExtraName name: (SchemaIdent) @type)
(TypeAliasDecl name: (SchemaIdent) @type)
(TypePath head: (SchemaIdent) @type)
(TypePathSegment name: (SchemaIdent) @type)

; Action names, declared or referred to as parents.
(ActionDecl name: (SchemaNameOrString) @constant)
(ExtraActionName name: (SchemaNameOrString) @constant)
(SchemaActionRefToken) @constant

(FieldDecl name: (SchemaNameOrString) @property)

; The values of an enum entity are its entities' ids.
(EntityEnum values: (SchemaString) @string)

(Annotation
  "@" @attribute
  key: (SchemaAnyIdent) @attribute)
(Annotation value: (SchemaString) @string)

(QuestionMark) @punctuation.special

"=" @operator

[
  "{"
  "}"
  "["
  "]"
  "<"
  ">"
] @punctuation.bracket

[
  ","
  ";"
  ":"
  "::"
] @punctuation.delimiter
