; Indentation in the captures of Neovim's tree-sitter indenter: the body of a
; namespace, a record, an appliesTo block or a parent list goes one level in.

[
  (NamespaceDecl)
  (RecordType)
  (AppliesTo)
  (EntityParents_List)
  (ActionParents_List)
] @indent.begin

[
  "}"
  "]"
] @indent.branch
