[
  (Policy)
  (Condition_When)
  (Condition_Unless)
  (Expr_RecordLit)
  (Expr_SetLit)
] @fold
