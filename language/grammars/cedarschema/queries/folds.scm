[
  (NamespaceDecl)
  (EntityDecl)
  (ActionDecl)
  (TypeAliasDecl)
  (RecordType)
] @fold
