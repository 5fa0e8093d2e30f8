; Indentation in the captures of Neovim's tree-sitter indenter: the body of a
; condition and the entries of a set or record go one level in.

[
  (Condition_When)
  (Condition_Unless)
  (Expr_RecordLit)
  (Expr_SetLit)
  (ActionConstraint_InList)
] @indent.begin

[
  "}"
  "]"
] @indent.branch
