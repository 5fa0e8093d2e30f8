import assert from 'node:assert/strict';
import { test } from 'node:test';
import { resolveServerCommand, serverOptions, ServerLookup } from '../serverPath';

const base: ServerLookup = {
  configured: undefined,
  extensionPath: '/ext',
  platform: 'linux',
  homeDir: '/home/me',
  exists: () => false,
};

test('the server command: setting, then bundled binary, then PATH', () => {
  const bundledExists = (file: string) => file === '/ext/server/lirn-lsp';
  const cases: Array<[Partial<ServerLookup>, string]> = [
    [{}, 'lirn-lsp'],
    [{ configured: '' }, 'lirn-lsp'],
    [{ configured: '   ' }, 'lirn-lsp'],
    [{ exists: bundledExists }, '/ext/server/lirn-lsp'],
    [{ configured: '/opt/lirn/bin/lirn-lsp', exists: bundledExists }, '/opt/lirn/bin/lirn-lsp'],
    [{ configured: ' /opt/x/lirn-lsp ' }, '/opt/x/lirn-lsp'],
    [{ configured: '~/bin/lirn-lsp' }, '/home/me/bin/lirn-lsp'],
    [{ configured: 'lirn-lsp-dev' }, 'lirn-lsp-dev'],
    [{ platform: 'win32' }, 'lirn-lsp.exe'],
    [{ platform: 'win32', exists: (f: string) => f.endsWith('lirn-lsp.exe') }, '/ext/server/lirn-lsp.exe'],
  ];
  for (const [lookup, expected] of cases) {
    assert.equal(resolveServerCommand({ ...base, ...lookup }), expected, JSON.stringify(lookup));
  }
});

test('the server options start the executable without arguments', () => {
  assert.deepEqual(serverOptions({ ...base, configured: '/x/lirn-lsp' }), { command: '/x/lirn-lsp', args: [] });
});
