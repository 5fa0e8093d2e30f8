; Indentation in the captures of Neovim's tree-sitter indenter: a block's
; lines go one level in, its closing bracket comes back out.

[
  (ModDef)
  (EntityDef)
  (AbstractDef)
  (ActionDef)
  (ActionContextClause)
  (TestBlock)
  (TestEntity)
  (ExpectBlock)
  (Pattern_Object)
  (Pattern_Array)
] @indent.begin

[
  "}"
  "]"
] @indent.branch
