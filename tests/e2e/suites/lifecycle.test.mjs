// Start-up, capabilities, routing and the protocol life cycle.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { Client, frame, runRaw } from '../support/client.mjs';

const expectedInitializeResult = {
  capabilities: {
    positionEncoding: 'utf-16',
    textDocumentSync: 2,
    hoverProvider: true,
    completionProvider: { triggerCharacters: ['.', '"'] },
    definitionProvider: true,
    documentSymbolProvider: true,
    codeActionProvider: true,
    documentFormattingProvider: true,
    executeCommandProvider: { commands: ['lirn.convertCedarToLirn', 'lirn.runTests'] },
    referencesProvider: true,
    documentHighlightProvider: true,
    renameProvider: { prepareProvider: true },
    workspaceSymbolProvider: true,
    semanticTokensProvider: {
      legend: {
        tokenTypes: ['keyword', 'function', 'variable', 'property', 'operator', 'string', 'number', 'comment'],
        tokenModifiers: [],
      },
      full: { delta: true },
    },
    codeLensProvider: { resolveProvider: false },
    foldingRangeProvider: true,
    selectionRangeProvider: true,
    workspace: { workspaceFolders: { supported: true, changeNotifications: true } },
  },
  serverInfo: { name: 'lirn-lsp', version: '0.1.0' },
};

test('initialize answers the fixed capabilities and initialized logs once', async () => {
  const client = await Client.initialized();
  try {
    assert.deepStrictEqual(client.initializeResult, expectedInitializeResult);
    assert.deepStrictEqual(client.received('window/logMessage'), [{ type: 3, message: 'Lirn LSP initialized' }]);
    // An unknown notification is silent; an unknown request is -32601.
    client.notify('textDocument/didSave', { textDocument: { uri: 'file:///a.lirn' } });
    await assert.rejects(client.request('textDocument/typeDefinition', {}), { code: -32601 });
    assert.equal(client.notifications.length, 1);
    assert.equal(await client.shutdown(), 0);
  } finally {
    client.kill();
  }
});

test('the result depends on what the client sends only through the position encoding', async () => {
  const rich = {
    processId: 1,
    rootUri: 'file:///w',
    capabilities: { general: { positionEncodings: ['utf-8'] }, textDocument: { hover: { contentFormat: ['plaintext'] } } },
    initializationOptions: { x: 1 },
    workspaceFolders: [{ uri: 'file:///w', name: 'w' }],
  };
  const { messages } = await runRaw(frame(JSON.stringify({ jsonrpc: '2.0', id: 1, method: 'initialize', params: rich })));
  const utf8 = structuredClone(expectedInitializeResult);
  utf8.capabilities.positionEncoding = 'utf-8';
  assert.deepStrictEqual(messages[0].result, utf8);
});

const message = (id, method, params = {}) =>
  frame(JSON.stringify(id === undefined ? { jsonrpc: '2.0', method, params } : { jsonrpc: '2.0', id, method, params }));

test('life-cycle rules and exit codes', async () => {
  const cases = [
    {
      name: 'request before initialize',
      input: [message(1, 'textDocument/hover'), message(2, 'initialize'), message(3, 'shutdown'), message(undefined, 'exit')],
      replies: [{ id: 1, code: -32002 }, { id: 2 }, { id: 3, result: null }],
      exit: 0,
    },
    {
      name: 'duplicate initialize',
      input: [message(1, 'initialize'), message(2, 'initialize'), message(undefined, 'exit')],
      replies: [{ id: 1 }, { id: 2, code: -32600 }],
      exit: 1,
      stderr: 'received duplicate `initialize` request, ignoring',
    },
    {
      name: 'requests after shutdown',
      input: [message(1, 'initialize'), message(2, 'shutdown'), message(3, 'textDocument/completion'), message(undefined, 'exit')],
      replies: [{ id: 1 }, { id: 2, result: null }, { id: 3, code: -32600, message: 'Invalid request' }],
      exit: 0,
    },
    {
      // Some clients send the parameters of shutdown and exit as null.
      name: 'shutdown and exit with null parameters',
      input: [message(1, 'initialize'), message(2, 'shutdown', null), message(undefined, 'exit', null)],
      replies: [{ id: 1 }, { id: 2, result: null }],
      exit: 0,
    },
    {
      name: 'exit without shutdown',
      input: [message(1, 'initialize'), message(undefined, 'exit')],
      replies: [{ id: 1 }],
      exit: 1,
    },
    {
      name: 'end of input',
      input: [message(1, 'initialize')],
      replies: [{ id: 1 }],
      exit: 0,
    },
  ];
  for (const c of cases) {
    const { code, messages, stderr } = await runRaw(Buffer.concat(c.input));
    const replies = messages.filter((m) => 'id' in m);
    assert.equal(replies.length, c.replies.length, c.name);
    c.replies.forEach((want, i) => {
      assert.equal(replies[i].id, want.id, c.name);
      if (want.code !== undefined) assert.equal(replies[i].error?.code, want.code, c.name);
      if (want.message !== undefined) assert.equal(replies[i].error?.message, want.message, c.name);
      if ('result' in want) assert.deepStrictEqual(replies[i].result, want.result, c.name);
    });
    assert.equal(code, c.exit, c.name);
    if (c.stderr) assert.ok(stderr.includes(c.stderr), c.name);
  }
});

test('shutdown keeps open documents answering until exit', async () => {
  const client = await Client.initialized();
  try {
    await client.openAndWait('file:///s.lirn', 'allow r if x;');
    assert.equal(await client.request('shutdown', null), null);
    client.notify('exit');
    assert.equal(await client.server.exited, 0);
  } finally {
    client.kill();
  }
});

test('$/cancelRequest is accepted: the request is answered or cancelled', async () => {
  const client = await Client.initialized();
  try {
    const { CancellationTokenSource } = await import('vscode-languageserver-protocol/node.js');
    const source = new CancellationTokenSource();
    const pending = client.connection.sendRequest('textDocument/completion', {}, source.token);
    source.cancel();
    try {
      assert.ok(Array.isArray(await pending));
    } catch (error) {
      assert.equal(error.code, -32800);
    }
    client.notify('$/cancelRequest', { id: 12345 }); // unknown id: ignored
    assert.ok(Array.isArray(await client.request('textDocument/completion', {})));
    assert.equal(await client.shutdown(), 0);
  } finally {
    client.kill();
  }
});

test('exit with many analyses queued ends the process within a second', async () => {
  const client = await Client.initialized();
  const rules = Array.from({ length: 3000 }, (_, i) => `allow r${i} if principal.role == "x${i}" and resource.id != "y";`).join('\n');
  for (let i = 0; i < 30; i++) client.open(`file:///w/big${i}.lirn`, `${rules}\n// ${i}\n`);
  await client.request('shutdown', null);
  const started = Date.now();
  client.notify('exit');
  assert.equal(await client.server.exited, 0);
  const limit = process.env.LIRN_SANITIZED ? 5000 : 1000;
  assert.ok(Date.now() - started < limit, `took ${Date.now() - started} ms`);
  client.kill();
});

test('the command line: --version, --help, --stdio and --log', async () => {
  const { execFile } = await import('node:child_process');
  const { serverPath } = await import('../support/client.mjs');
  const run = (args, input = '') =>
    new Promise((resolve) => {
      const child = execFile(serverPath(), args, (error, stdout, stderr) =>
        resolve({ code: error ? error.code : 0, stdout, stderr }));
      // --version and --help exit without reading their input: a closed pipe is expected.
      child.stdin.on('error', () => {});
      child.stdin.end(input);
    });
  const version = await run(['--version']);
  assert.equal(version.code, 0);
  assert.match(version.stdout, /^lirn-lsp \d+\.\d+\.\d+\n$/);
  const help = await run(['--help']);
  assert.equal(help.code, 0);
  assert.match(help.stdout, /--log=error\|info\|debug/);
  assert.equal((await run(['--bogus'])).code, 2);

  const session = Buffer.concat([
    message(1, 'initialize'),
    message(2, 'textDocument/completion'),
    message(3, 'shutdown'),
    message(undefined, 'exit'),
  ]);
  const debug = await run(['--stdio', '--log=debug'], session);
  assert.equal(debug.code, 0);
  assert.match(debug.stdout, /"id":2,"jsonrpc":"2.0","result":\[/);
  assert.match(debug.stderr, /^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z \[debug\] request textDocument\/completion id 2 took [\d.]+ ms$/m);
  const quiet = await run(['--log=error'], session);
  assert.equal(quiet.stderr, '');
});

test('$/setTrace turns $/logTrace on and off', async () => {
  const { messages } = await runRaw(Buffer.concat([
    message(1, 'initialize'),
    message(undefined, '$/setTrace', { value: 'messages' }),
    message(2, 'textDocument/completion'),
    message(undefined, '$/setTrace', { value: 'off' }),
    message(3, 'textDocument/completion'),
    message(4, 'shutdown'),
    message(undefined, 'exit'),
  ]));
  const traces = messages.filter((m) => m.method === '$/logTrace').map((m) => m.params.message);
  assert.equal(traces.filter((t) => /^request textDocument\/completion id 2 took [\d.]+ ms$/.test(t)).length, 1);
  assert.ok(!traces.some((t) => t.includes('id 3')));
});
