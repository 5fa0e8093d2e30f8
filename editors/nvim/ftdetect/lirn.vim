" File types of the Lirn plugin; Vim script so that every Neovim version
" reads it.
autocmd BufRead,BufNewFile *.lirn setfiletype lirn
autocmd BufRead,BufNewFile *.cedar setfiletype cedar
autocmd BufRead,BufNewFile *.cedarschema setfiletype cedarschema
