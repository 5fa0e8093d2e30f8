; Colouring of Lirn files. The capture names are the common ones of
; tree-sitter based editors (Neovim, Helix, Zed). Each identifier is captured
; by one pattern only, keyed on what holds it: editors disagree on whether the
; first or the last of two overlapping patterns wins.
;
; Comments cannot be coloured here: the grammar keeps them as hidden tokens,
; so they leave no node to capture.

[
  "import"
  "use"
  "schema"
  "mod"
  "abstract"
  "action"
  "appliesTo"
  "context"
  "assert"
  "test"
  "expect"
  "if"
  (EntityKind_Actor)
  (EntityKind_Resource)
] @keyword

[
  (Effect_Allow)
  (Effect_Deny)
] @keyword

[
  "and"
  "or"
  "not"
  "in"
  "is"
  "has"
] @keyword.operator

[
  "forall"
  "exists"
] @keyword.repeat

[
  (Pattern_True)
  (Pattern_False)
  (TestValue_True)
  (TestValue_False)
] @boolean

[
  (Pattern_Null)
  (TestValue_Null)
] @constant.builtin

(Pattern_Wildcard) @variable.builtin

[
  (LirnString)
  (Pattern_StringLit)
] @string

[
  (LirnNumber)
  (Pattern_NumberLit)
] @number

[
  (CompareOp_Eq)
  (CompareOp_Ne)
  (CompareOp_Le)
  (CompareOp_Ge)
  (CompareOp_Lt)
  (CompareOp_Gt)
  (CompareOp_ContainsAll)
  (CompareOp_ContainsAny)
  (CompareOp_IsInRange)
  (CompareOp_IsIpv4)
  (CompareOp_IsIpv6)
  (CompareOp_IsLoopback)
  (CompareOp_IsMulticast)
  (CompareOp_LessThan)
  (CompareOp_LessThanOrEqual)
  (CompareOp_GreaterThan)
  (CompareOp_GreaterThanOrEqual)
] @operator

"|" @operator

"?" @punctuation.special

[
  "{"
  "}"
  "("
  ")"
  "["
  "]"
] @punctuation.bracket

[
  ","
  ";"
  ":"
  "."
] @punctuation.delimiter

; Definitions and uses of rules and asserts.
(RuleDef name: (LirnIdent) @function)
(AssertDef name: (LirnIdent) @function)
(ExpectEntry name: (LirnIdent) @function)

; Schema blocks.
(ModDef name: (LirnIdent) @module)
(EntityDef name: (LirnIdent) @type)
(AbstractDef name: (LirnIdent) @type)
(InClause parent: (LirnIdent) @type)
(IsClause trait_name: (LirnIdent) @type)
(ActionDef name: (LirnIdent) @function)
(ActionTypesClause types: (LirnIdent) @type)
(SchemaField name: (LirnIdent) @property)
(SchemaTypeRef_Named (LirnIdent) @type)
"Set" @type.builtin
(AssertTypeParam name: (LirnIdent) @type)
(AssertTypeParamTail name: (LirnIdent) @type)

; Test blocks: the entity names the part of the request it fills.
(TestEntity kind: (LirnIdent) @variable.builtin)
(TestField key: (LirnIdent) @property)

; Expressions. The four request variables stand out from bound variables.
; After `has` the path names fields (`a has b.c`); this comes before the
; request-variable patterns so that it wins. A path that is only a name is
; that name's token (a Path without a head).
(Expr_Has "has" . (Path head: (LirnIdent) @property))
(Expr_Has "has" . (Path !head) @property)
((Path head: (LirnIdent) @variable.builtin)
  (#any-of? @variable.builtin "principal" "action" "resource" "context"))
(((Path !head) @variable.builtin)
  (#any-of? @variable.builtin "principal" "action" "resource" "context"))
((Path head: (LirnIdent) @variable)
  (#not-any-of? @variable "principal" "action" "resource" "context"))
(((Path !head) @variable)
  (#not-any-of? @variable "principal" "action" "resource" "context"))
(PathSegment_Field (LirnIdent) @property)
(PathSegment_Variable (LirnIdent) @variable)
(Expr_Forall (LirnIdent) @variable)
(Expr_Exists (LirnIdent) @variable)
(Expr_IsType (LirnIdent) @type)
(ObjectField key: (LirnIdent) @property)
