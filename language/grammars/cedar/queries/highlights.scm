; Colouring of Cedar policy files, in the capture names common to
; tree-sitter based editors. Each identifier is captured by one pattern only:
; editors disagree on which of two overlapping patterns wins.
;
; Comments cannot be coloured here: the grammar keeps them as hidden tokens.

[
  "permit"
  "forbid"
  "when"
  "unless"
] @keyword

[
  "if"
  "then"
  "else"
] @keyword.conditional

[
  "in"
  "has"
  "like"
] @keyword.operator

[
  "principal"
  "action"
  "resource"
  "context"
] @variable.builtin

[
  "true"
  "false"
] @boolean

(CedarString) @string

(CedarInt) @number

; An entity type, with its namespace: `PhotoApp::User`.
(CedarPath) @type

(Annotation
  "@" @attribute
  key: (CedarIdent) @attribute)

[
  "=="
  "!="
  "<"
  "<="
  ">"
  ">="
  "&&"
  "||"
  "!"
  "+"
  "-"
  "*"
] @operator

[
  "("
  ")"
  "["
  "]"
  "{"
  "}"
] @punctuation.bracket

[
  ","
  ";"
  ":"
  "."
  "::"
] @punctuation.delimiter

; `x.name` is an attribute, `x.contains(y)` a method call.
(Expr_MemberAccess
  (CedarIdent) @property .)
(Expr_MemberAccess
  (CedarIdent) @function.method .
  (CallArgs))
(Expr_FuncCall (CedarIdent) @function)
(Expr_Has (CedarIdent) @property)
(Expr_Ident (CedarIdent) @variable)
(RecordField key: (CedarRecordKey) @property)
