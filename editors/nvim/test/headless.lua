-- Headless check of the plugin against the built server: opens the fixture in
-- a temporary project and waits for diagnostics and test results, then runs
-- :LirnTests and :LirnConvert. Run by editors/nvim/test/run.sh, which passes
-- the server in $LIRN_LSP, and by scripts/test-install.sh, which points
-- $LIRN_NVIM_PLUGIN at an installed plugin and leaves the plugin to find the
-- installed server. Exits non-zero when a check fails.
local here = vim.fn.fnamemodify(debug.getinfo(1, 'S').source:sub(2), ':p:h')
local passed, failed = 0, 0

local function check(name, ok, detail)
  if ok then
    passed = passed + 1
  else
    failed = failed + 1
    io.stderr:write('FAIL ' .. name .. (detail and (': ' .. vim.inspect(detail)) or '') .. '\n')
  end
end

local function finish()
  io.stdout:write(string.format('nvim plugin: %d passed, %d failed\n', passed, failed))
  vim.cmd(failed == 0 and 'qall!' or 'cquit!')
end

local ok, err = pcall(function()
  local plugin = os.getenv('LIRN_NVIM_PLUGIN') or vim.fn.fnamemodify(here, ':h')
  vim.opt.runtimepath:prepend(plugin)
  vim.cmd('runtime! plugin/lirn.lua')
  vim.cmd('filetype on')
  local server = os.getenv('LIRN_LSP')
  if server and server ~= '' then
    require('lirn').setup({ cmd = { server } })
  end

  -- A project with its .git at the top and the files one folder down.
  local project = vim.fn.tempname()
  vim.fn.mkdir(project .. '/.git', 'p')
  vim.fn.mkdir(project .. '/policies', 'p')
  for _, name in ipairs({ 'policy.lirn', 'photos.cedar' }) do
    vim.fn.writefile(vim.fn.readfile(here .. '/fixture/' .. name), project .. '/policies/' .. name)
  end
  project = vim.loop.fs_realpath(project)

  local results_arrived = false
  vim.api.nvim_create_autocmd('User', {
    pattern = 'LirnTestResults',
    callback = function()
      results_arrived = true
    end,
  })

  vim.cmd('edit ' .. project .. '/policies/policy.lirn')
  local buf = vim.api.nvim_get_current_buf()
  check('file type', vim.bo[buf].filetype == 'lirn', vim.bo[buf].filetype)
  local arrived = vim.wait(15000, function()
    return results_arrived and #vim.diagnostic.get(buf) > 0
  end, 50)
  check('diagnostics and test results arrive', arrived)

  local all_clients = vim.lsp.get_clients or vim.lsp.get_active_clients
  local client = all_clients()[1]
  check('root from the nearest .git', client and client.config.root_dir == project, client and client.config.root_dir)

  local messages = vim.tbl_map(function(d)
    return d.message
  end, vim.diagnostic.get(buf))
  local coverage = vim.tbl_filter(function(message)
    return message:match("^Rule 'read' is partially covered") ~= nil
  end, messages)
  check('the coverage warning is among the diagnostics', #coverage == 1, messages)

  vim.cmd('LirnTests')
  local items = vim.fn.getqflist()
  check('one failing test in the quickfix list', #items == 1 and items[1].lnum == 11 and items[1].bufnr == buf
    and items[1].text:match('^banned admin may read: ') ~= nil, items)

  -- The Cedar file joins the same client; the conversion writes its file.
  vim.cmd('edit ' .. project .. '/policies/photos.cedar')
  local cedar = vim.api.nvim_get_current_buf()
  check('cedar file type', vim.bo[cedar].filetype == 'cedar', vim.bo[cedar].filetype)
  check('one client for the project', #all_clients() == 1, #all_clients())
  local target = project .. '/policies/photos-converted.lirn'
  vim.cmd('LirnConvert')
  local written = vim.wait(15000, function()
    local stat = vim.loop.fs_stat(target)
    return stat ~= nil and stat.size > 0
  end, 50)
  check('the conversion writes photos-converted.lirn', written)
  local converted = written and table.concat(vim.fn.readfile(target), '\n') or ''
  check('the converted file holds Lirn rules', converted:match('allow') ~= nil or converted:match('deny') ~= nil, converted)

  -- A second conversion must not replace the file, which may have been edited.
  vim.fn.writefile({ '// edited by hand' }, target)
  vim.cmd('buffer ' .. cedar)
  vim.cmd('LirnConvert')
  vim.wait(1500, function()
    return false
  end, 50)
  check('an existing converted file is kept', vim.fn.readfile(target)[1] == '// edited by hand', vim.fn.readfile(target))

  vim.fn.delete(project, 'rf')
end)
check('no error in the test itself', ok, err)
finish()
