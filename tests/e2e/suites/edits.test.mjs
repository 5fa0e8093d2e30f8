// Edit requests: code actions (lint quick fixes, the Cedar conversion
// action), formatting and the conversion command.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { ResponseError } from 'vscode-languageserver-protocol';
import { Client } from '../support/client.mjs';

let client;
before(async () => (client = await Client.initialized()));
after(async () => {
  await client.shutdown();
  client.kill();
});

const codeActions = (uri, diagnostics = []) =>
  client.request('textDocument/codeAction', {
    textDocument: { uri },
    range: { start: { line: 0, character: 0 }, end: { line: 0, character: 0 } },
    context: { diagnostics },
  });

const convertAction = (uri) => ({
  title: 'Convert to Lirn',
  kind: 'refactor.rewrite',
  command: { title: 'Convert to Lirn', command: 'lirn.convertCedarToLirn', arguments: [uri] },
  isPreferred: false,
});

test('a Cedar policy file offers exactly the conversion, a schema file nothing', async () => {
  const policy = 'file:///w/p.cedar';
  await client.openAndWait(policy, 'permit(principal, action, resource);');
  assert.deepStrictEqual(await codeActions(policy), [convertAction(policy)]);
  // Offered even before the file is open: it depends on the URI only.
  assert.deepStrictEqual(await codeActions('file:///w/closed.cedar'), [convertAction('file:///w/closed.cedar')]);
  const schema = 'file:///w/s.cedarschema';
  await client.openAndWait(schema, 'entity User;');
  assert.equal(await codeActions(schema), null);
  assert.equal(await codeActions('file:///w/not-open.lirn'), null);
});

test('the lint quick fix carries its edit and, when sent, the diagnostic it fixes', async () => {
  const uri = 'file:///w/lint.lirn';
  const text = 'allow r if forall g in principal.groups: g == "staff";\n';
  await client.openAndWait(uri, text);
  const lintDiagnostic = {
    range: { start: { line: 0, character: 11 }, end: { line: 0, character: 17 } },
    severity: 2,
    source: 'lirn',
    code: 'W001',
    message: 'forall over principal.groups is vacuously true when the collection is empty',
  };
  const other = { ...lintDiagnostic, source: 'cedar' };
  const [withDiagnostic] = await codeActions(uri, [other, lintDiagnostic]);
  assert.equal(withDiagnostic.kind, 'quickfix');
  assert.equal(withDiagnostic.isPreferred, true);
  assert.deepStrictEqual(withDiagnostic.diagnostics, [lintDiagnostic]);
  const edits = withDiagnostic.edit.changes[uri];
  assert.ok(edits.length >= 1);
  for (const edit of edits) assert.equal(edit.range.start.line, edit.range.end.line);
  assert.ok(!('command' in withDiagnostic));

  const [withoutDiagnostic] = await codeActions(uri, [other]);
  assert.ok(!('diagnostics' in withoutDiagnostic));
  assert.deepStrictEqual(withoutDiagnostic.edit, withDiagnostic.edit);
});

const execute = (command, args) => client.request('workspace/executeCommand', { command, arguments: args });
const shown = (since) => client.notifications.slice(since).filter((n) => n.method === 'window/showMessage').map((n) => n.params);

test('the conversion command reports what went wrong', async () => {
  await client.openAndWait('file:///w/broken.cedar', '\n\npermit(principal, action resource);');
  const cases = [
    { command: 'lirn.other', args: ['file:///w/broken.cedar'], messages: [] },
    { args: [], messages: [{ type: 1, message: 'Invalid URI' }] },
    { args: [42], messages: [{ type: 1, message: 'Invalid URI' }] },
    { args: ['not a uri'], messages: [{ type: 1, message: 'Invalid URI' }] },
    { args: ['file:///w/closed.cedar'], messages: [{ type: 1, message: 'Document not found' }] },
    // No converted name: the target would be the source itself.
    ...['file:///w/x.CEDAR', 'file:///w/x%2Ecedar', 'file:///w/policy.lirn', 'file:///w/s.cedarschema',
      'file:///w/x.cedar?v=1', 'file:///w/x#a.cedar', 'file://h.cedar'].map((uri) => ({
      args: [uri],
      messages: [{ type: 1, message: 'Not a Cedar policy file' }],
    })),
  ];
  for (const c of cases) {
    const since = client.notifications.length;
    assert.equal(await execute(c.command ?? 'lirn.convertCedarToLirn', c.args), null);
    await new Promise((r) => setTimeout(r, 50));
    assert.deepStrictEqual(shown(since), c.messages, JSON.stringify(c));
  }
  const since = client.notifications.length;
  await execute('lirn.convertCedarToLirn', ['file:///w/broken.cedar']);
  const [failure] = shown(since);
  assert.equal(failure.type, 1);
  assert.match(failure.message, /^Failed to convert: /);
});

test('the conversion command asks the editor to create the converted file', async () => {
  const uri = 'file:///w/my%20dir/photos.cedar';
  await client.openAndWait(uri, 'permit(principal == User::"alice", action, resource);');
  const requests = [];
  client.requestHandlers['workspace/applyEdit'] = (params) => {
    requests.push(params);
    return { applied: true };
  };
  const since = client.notifications.length;
  assert.equal(await execute('lirn.convertCedarToLirn', [uri]), null);
  await client.waitFor('window/showMessage', { since });
  const target = 'file:///w/my%20dir/photos-converted.lirn';
  assert.equal(requests.length, 1);
  const [create, insert] = requests[0].edit.documentChanges;
  assert.deepStrictEqual(create, { kind: 'create', uri: target, options: { overwrite: false, ignoreIfExists: false } });
  assert.deepStrictEqual(insert.textDocument, { uri: target, version: null });
  assert.equal(insert.edits.length, 1);
  assert.deepStrictEqual(insert.edits[0].range, { start: { line: 0, character: 0 }, end: { line: 0, character: 0 } });
  assert.match(insert.edits[0].newText, /allow/);
  assert.deepStrictEqual(Object.keys(requests[0].edit), ['documentChanges']);
  // The edit request goes out before the message.
  const order = client.notifications.slice(since).map((n) => n.method);
  assert.deepStrictEqual(order, ['workspace/applyEdit', 'window/showMessage']);
  assert.deepStrictEqual(shown(since), [{ type: 3, message: 'Converted to /w/my%20dir/photos-converted.lirn' }]);
  delete client.requestHandlers['workspace/applyEdit'];
});

test('a refused or failed edit is reported as a failure, not as converted', async () => {
  const uri = 'file:///w/refused.cedar';
  await client.openAndWait(uri, 'permit(principal, action, resource);');
  const cases = [
    { answer: { applied: false, failureReason: 'read-only folder' }, message: 'Failed to create the converted file: read-only folder' },
    { answer: { applied: false }, message: 'Failed to create the converted file' },
    { answer: new ResponseError(-32603, 'disk full'), message: 'Failed to create the converted file: disk full' },
    { answer: 'yes', message: 'Failed to create the converted file: unexpected answer' },
  ];
  for (const c of cases) {
    client.requestHandlers['workspace/applyEdit'] = () => c.answer;
    const since = client.notifications.length;
    await execute('lirn.convertCedarToLirn', [uri]);
    assert.deepStrictEqual(await client.waitFor('window/showMessage', { since }), { type: 1, message: c.message });
  }
  delete client.requestHandlers['workspace/applyEdit'];
});

test('an editor that never answers the edit request holds up no other request', async () => {
  const uri = 'file:///w/silent.cedar';
  await client.openAndWait(uri, 'permit(principal, action, resource);');
  client.requestHandlers['workspace/applyEdit'] = () => new Promise(() => {});
  for (let i = 0; i < 6; i++) assert.equal(await execute('lirn.convertCedarToLirn', [uri]), null);
  const started = Date.now();
  assert.ok(Array.isArray(await client.request('textDocument/documentSymbol', { textDocument: { uri } })));
  assert.ok(Date.now() - started < 2000);
  delete client.requestHandlers['workspace/applyEdit'];
});

test('the converted file goes beside the source, on its host and in its folder', async () => {
  const cases = [
    { uri: 'file:///w/dir.cedar/x.cedar', target: 'file:///w/dir.cedar/x-converted.lirn' },
    { uri: 'file://evil.cedar.example.com/share/x.cedar', target: 'file://evil.cedar.example.com/share/x-converted.lirn' },
    { uri: 'untitled:a.cedar', target: 'untitled:a-converted.lirn' },
  ];
  const targets = [];
  client.requestHandlers['workspace/applyEdit'] = (params) => {
    targets.push(params.edit.documentChanges[0].uri);
    return { applied: true };
  };
  for (const c of cases) {
    await client.openAndWait(c.uri, 'permit(principal, action, resource);');
    await execute('lirn.convertCedarToLirn', [c.uri]);
  }
  delete client.requestHandlers['workspace/applyEdit'];
  assert.deepStrictEqual(targets, cases.map((c) => c.target));
});
