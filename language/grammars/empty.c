/* keeps the grammar library non-empty before any grammar is generated */
