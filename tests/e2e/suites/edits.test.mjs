// Edit requests: code actions (lint quick fixes, the Cedar conversion
// action), formatting and the conversion command.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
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
