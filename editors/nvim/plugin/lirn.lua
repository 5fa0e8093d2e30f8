-- Starts lirn-lsp for Lirn, Cedar and Cedar schema buffers and defines
-- :LirnConvert and :LirnTests. Settings go through require('lirn').setup().
if vim.g.loaded_lirn then
  return
end
vim.g.loaded_lirn = true

local group = vim.api.nvim_create_augroup('lirn', { clear = true })
vim.api.nvim_create_autocmd('FileType', {
  group = group,
  pattern = { 'lirn', 'cedar', 'cedarschema' },
  callback = function(args)
    require('lirn').attach(args.buf)
  end,
})

vim.api.nvim_create_user_command('LirnConvert', function()
  require('lirn').convert(vim.api.nvim_get_current_buf())
end, { desc = 'Convert this Cedar policy file to Lirn (writes <name>-converted.lirn)' })

vim.api.nvim_create_user_command('LirnTests', function()
  require('lirn').show_tests()
end, { desc = 'Failing inline tests of Lirn files in the quickfix list' })
