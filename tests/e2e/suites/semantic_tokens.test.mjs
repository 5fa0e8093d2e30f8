// Colouring of Lirn files; Cedar schema files get none.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { Client } from '../support/client.mjs';

let client;
before(async () => (client = await Client.initialized()));
after(async () => {
  await client.shutdown();
  client.kill();
});

const tokens = (uri) => client.request('textDocument/semanticTokens/full', { textDocument: { uri } });

test('tokens of a Lirn file, delta-encoded', async () => {
  const cases = [
    {
      text: 'allow r if principal.role == "x";',
      data: [0, 0, 5, 0, 0, 0, 6, 1, 3, 0, 0, 2, 2, 0, 0, 0, 3, 9, 2, 0, 0, 10, 4, 3, 0, 0, 5, 2, 4, 0, 0, 3, 3, 5, 0],
    },
    { text: '', data: [] },
    { text: 'a\r\nb', data: [0, 0, 1, 3, 0, 1, 0, 1, 3, 0] },
    { text: 'é x', data: [0, 0, 1, 3, 0, 0, 2, 1, 3, 0] }, // UTF-16 units, the protocol's default
    { text: '"😀" x', data: [0, 0, 4, 5, 0, 0, 5, 1, 3, 0] },
  ];
  for (const [i, c] of cases.entries()) {
    const uri = `file:///tokens${i}.lirn`;
    await client.openAndWait(uri, c.text);
    const result = await tokens(uri);
    assert.deepStrictEqual(result.data, c.data, JSON.stringify(c.text));
    assert.equal(typeof result.resultId, 'string');
  }
});

test('null for Cedar schema files and documents that are not open', async () => {
  const uri = 'file:///s.cedarschema';
  await client.openAndWait(uri, 'entity User;');
  assert.equal(await tokens(uri), null);
  assert.equal(await tokens('file:///missing.lirn'), null);
});

test('Cedar policy files are coloured by their own scan', async () => {
  const uri = 'file:///p.cedar';
  await client.openAndWait(uri, 'when { principal.age >= 21 }');
  // keyword when, variable principal, property age, operator >=, number 21
  assert.deepStrictEqual((await tokens(uri)).data, [0, 0, 4, 0, 0, 0, 7, 9, 2, 0, 0, 10, 3, 3, 0, 0, 4, 2, 4, 0, 0, 3, 2, 6, 0]);
});

// The editor's copy after applying a delta's edits, in order.
function applyEdits(data, edits) {
  const out = [...data];
  for (const edit of [...edits].sort((a, b) => b.start - a.start)) out.splice(edit.start, edit.deleteCount, ...(edit.data ?? []));
  return out;
}

test('a delta turns the colouring sent last into the current one; an unknown id gets the whole colouring', async () => {
  const uri = 'file:///delta.lirn';
  const rules = Array.from({ length: 50 }, (_, i) => `allow r${i} if principal.role == "x${i}";`);
  await client.openAndWait(uri, rules.join('\n'));
  const first = await tokens(uri);
  const edited = [...rules];
  edited[20] = 'deny été if resource.owner in ["a", "b"] // changed';
  let since = client.notifications.length;
  client.change(uri, edited.join('\n'), 2);
  await client.waitFor('textDocument/publishDiagnostics', { predicate: (p) => p.uri === uri && p.version === 2, since });
  const delta = await client.request('textDocument/semanticTokens/full/delta', {
    textDocument: { uri }, previousResultId: first.resultId,
  });
  assert.ok(delta.edits.length <= 1 && JSON.stringify(delta.edits).length < 400, JSON.stringify(delta.edits));
  const whole = await tokens(uri);
  assert.deepStrictEqual(applyEdits(first.data, delta.edits), whole.data);
  assert.notEqual(delta.resultId, first.resultId);

  const stale = await client.request('textDocument/semanticTokens/full/delta', {
    textDocument: { uri }, previousResultId: first.resultId,
  });
  assert.deepStrictEqual(stale.data, whole.data);
  const unchanged = await client.request('textDocument/semanticTokens/full/delta', {
    textDocument: { uri }, previousResultId: stale.resultId,
  });
  assert.deepStrictEqual(unchanged.edits, []);
});
