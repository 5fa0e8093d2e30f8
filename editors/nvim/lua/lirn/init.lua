-- The Lirn plugin: one lirn-lsp client per project root, the inline test
-- results it reports, and the commands. Written for Neovim 0.7 (Debian's)
-- and newer: it finds roots itself rather than with the later vim.fs, and
-- starts clients with vim.lsp.start where there is one.
local M = {}

-- This file is <plugin>/lua/lirn/init.lua.
local plugin_root = vim.fn.fnamemodify(debug.getinfo(1, 'S').source:sub(2), ':p:h:h:h')

local config = {
  -- The server command; nil: the lirn-lsp installed with this plugin, else
  -- lirn-lsp on PATH.
  cmd = nil,
  -- Files or folders that mark a project root, searched upwards.
  root_markers = { '.git' },
  -- Colour with the tree-sitter parsers and queries installed with the
  -- plugin, where this Neovim can load them (0.8 and newer, and a parser of
  -- an ABI it knows); the server's semantic tokens colour too, from 0.9.
  treesitter = true,
}

-- The state of this session: client ids by root folder, and the tests of the
-- last lirn/testResults of each file, by URI.
local clients = {}
local results = {}

-- Neovim 0.11 made the client's functions methods; before, they were
-- closures that take no self.
local methods = vim.fn.has('nvim-0.11') == 1
local function call(client, name, ...)
  if methods then
    return client[name](client, ...)
  end
  return client[name](...)
end

function M.setup(options)
  config = vim.tbl_extend('force', config, options or {})
end

-- `make install` puts the plugin in <prefix>/share/nvim/site/pack/lirn/start/
-- and the server in <prefix>/bin, so the two found together match.
function M.default_cmd()
  if plugin_root:match('/share/nvim/site/pack/[^/]+/start/[^/]+$') then
    local prefix = vim.fn.fnamemodify(plugin_root, ':h:h:h:h:h:h:h')
    local installed = prefix .. '/bin/lirn-lsp'
    if vim.fn.executable(installed) == 1 then
      return { installed }
    end
  end
  return { 'lirn-lsp' }
end

-- The nearest folder at or above the file's that holds a marker; nil when
-- none does. The walk ends at the file system's root.
function M.find_root(path, markers)
  local dir = vim.fn.fnamemodify(path, ':p:h')
  while true do
    for _, marker in ipairs(markers) do
      if vim.loop.fs_stat(dir .. '/' .. marker) then
        return dir
      end
    end
    local parent = vim.fn.fnamemodify(dir, ':h')
    if parent == dir then
      return nil
    end
    dir = parent
  end
end

local function notify(message, level)
  vim.notify('Lirn: ' .. message, level or vim.log.levels.INFO)
end

local function on_test_results(_, params)
  if type(params) ~= 'table' or type(params.uri) ~= 'string' or type(params.tests) ~= 'table' then
    return
  end
  results[params.uri] = params.tests
  vim.api.nvim_exec_autocmds('User', { pattern = 'LirnTestResults', modeline = false })
end

-- Neovim 0.7 truncates an existing file for a `create` whose options forbid
-- both overwriting and ignoring it, so such an edit is refused here before it
-- reaches the default handler. The files an edit creates are then written:
-- the conversion leaves a file on disk, as `lirn convert` does.
local function apply_edit(err, params, ctx, handler_config)
  local changes = params and params.edit and params.edit.documentChanges or {}
  local created = {}
  for _, change in ipairs(changes) do
    if change.kind == 'create' then
      local options = change.options or {}
      local fname = vim.uri_to_fname(change.uri)
      if not options.overwrite and not options.ignoreIfExists and vim.loop.fs_stat(fname) then
        notify(fname .. ' already exists; not replaced', vim.log.levels.ERROR)
        return { applied = false, failureReason = fname .. ' already exists' }
      end
      table.insert(created, fname)
    end
  end
  local answer = vim.lsp.handlers['workspace/applyEdit'](err, params, ctx, handler_config)
  if answer and answer.applied then
    for _, fname in ipairs(created) do
      local buf = vim.fn.bufadd(fname)
      vim.fn.bufload(buf)
      vim.api.nvim_buf_call(buf, function()
        vim.cmd('silent write')
      end)
    end
  end
  return answer
end

local function client_config(root)
  return {
    name = 'lirn-lsp',
    cmd = config.cmd or M.default_cmd(),
    root_dir = root,
    -- The server counts positions in Unicode scalar values.
    offset_encoding = 'utf-32',
    handlers = {
      ['lirn/testResults'] = on_test_results,
      ['workspace/applyEdit'] = apply_edit,
    },
  }
end

-- The client of a root on Neovim 0.7, which has no vim.lsp.start: started
-- once and reused while it runs.
local function client_for_root(root)
  local id = clients[root]
  local client = id and vim.lsp.get_client_by_id(id)
  if client and not call(client, 'is_stopped') then
    return id
  end
  local cfg = client_config(root)
  local ok, started = pcall(vim.lsp.start_client, cfg)
  if not ok or not started then
    notify('could not start ' .. table.concat(cfg.cmd, ' ') .. ': ' .. tostring(started), vim.log.levels.ERROR)
    return nil
  end
  clients[root] = started
  return started
end

-- Attaches the buffer to the client of its root, starting one if needed. A
-- file outside any project gets its own folder as the root.
function M.attach(buf)
  local name = vim.api.nvim_buf_get_name(buf)
  if name == '' then
    return
  end
  local root = M.find_root(name, config.root_markers) or vim.fn.fnamemodify(name, ':p:h')
  if vim.fn.has('nvim-0.8') == 1 then
    -- Reuses the running client of the same name and root.
    vim.lsp.start(client_config(root), { bufnr = buf })
  else
    local id = client_for_root(root)
    if not id then
      return
    end
    vim.lsp.buf_attach_client(buf, id)
  end
  if config.treesitter and vim.treesitter.start then
    pcall(vim.treesitter.start, buf, vim.bo[buf].filetype)
  end
end

local function client_of(buf)
  local attached = vim.lsp.get_clients and vim.lsp.get_clients({ bufnr = buf }) or vim.lsp.buf_get_clients(buf)
  for _, client in pairs(attached) do
    if client.name == 'lirn-lsp' then
      return client
    end
  end
  return nil
end

-- Asks the server to convert the buffer; the server itself refuses anything
-- but a Cedar policy file, and says so.
function M.convert(buf)
  local client = client_of(buf)
  if not client then
    notify('lirn-lsp is not running for this buffer', vim.log.levels.ERROR)
    return
  end
  local params = { command = 'lirn.convertCedarToLirn', arguments = { vim.uri_from_bufnr(buf) } }
  call(client, 'request', 'workspace/executeCommand', params, function(err)
    if err then
      notify(err.message or tostring(err), vim.log.levels.ERROR)
    end
  end, buf)
end

-- Quickfix items of the failing tests of every file with results, files in
-- name order, and the counts of passed and failed tests.
function M.quickfix_items()
  local uris = vim.tbl_keys(results)
  table.sort(uris)
  local items, passed, failed = {}, 0, 0
  for _, uri in ipairs(uris) do
    for _, test in ipairs(results[uri]) do
      if test.passed then
        passed = passed + 1
      else
        failed = failed + 1
        table.insert(items, {
          filename = vim.uri_to_fname(uri),
          lnum = (tonumber(test.line) or 0) + 1,
          col = 1,
          type = 'E',
          text = tostring(test.name) .. ': ' .. tostring(test.message),
        })
      end
    end
  end
  return items, passed, failed
end

function M.show_tests()
  local items, passed, failed = M.quickfix_items()
  vim.fn.setqflist({}, ' ', { title = 'Lirn tests', items = items })
  if failed > 0 then
    vim.cmd('copen')
  end
  notify(string.format('%d passed, %d failed', passed, failed))
end

return M
