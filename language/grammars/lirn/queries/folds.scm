[
  (ModDef)
  (EntityDef)
  (AbstractDef)
  (ActionDef)
  (TestBlock)
  (TestEntity)
  (ExpectBlock)
  (RuleDef)
  (AssertDef)
] @fold
