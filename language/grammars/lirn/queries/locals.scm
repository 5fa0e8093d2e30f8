; Scopes of Lirn: rules and asserts are defined for the whole file, and a
; quantifier's variable lives in its body only.

(source_file) @local.scope
(Expr_Forall) @local.scope
(Expr_Exists) @local.scope

(RuleDef name: (LirnIdent) @local.definition.function)
(AssertDef name: (LirnIdent) @local.definition.function)
(Expr_Forall (LirnIdent) @local.definition.var)
(Expr_Exists (LirnIdent) @local.definition.var)

(ExpectEntry name: (LirnIdent) @local.reference)
(Path head: (LirnIdent) @local.reference)
(Path !head) @local.reference
(PathSegment_Variable (LirnIdent) @local.reference)
