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
  "is"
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

; A quoted record key is a key first (the earlier pattern wins).
(RecordKey (CedarString) @property)

(CedarString) @string

(CedarInt) @number

; A template's slot: `?principal`.
(CedarSlot) @variable.builtin

; An entity type, with its namespace: `PhotoApp::User`. A name is nested
; (`PhotoApp` is itself a name), so only each level's own word is captured.
(EntityRef type: (CedarName (CedarIdent) @type))
(CedarName namespace: (CedarName (CedarIdent) @type))
(ScopeConstraint_Is (CedarName (CedarIdent) @type))
(ScopeConstraint_IsIn (CedarName (CedarIdent) @type))
(Expr_Is (CedarName (CedarIdent) @type))
(Expr_IsIn (CedarName (CedarIdent) @type))

(Annotation
  "@" @attribute
  key: (AnnotationKey) @attribute)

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
  (CedarAnyIdent) @property .)
(Expr_MemberAccess
  (CedarAnyIdent) @function.method .
  (CallArgs))
(Expr_FuncCall (CedarName (CedarIdent) @function))
(AttrPath name: (CedarAnyIdent) @property)
(RecordKey (CedarAnyIdent) @property)
