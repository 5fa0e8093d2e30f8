// Lirn outline, go to definition and formatting.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { Client } from '../support/client.mjs';

let client;
before(async () => (client = await Client.initialized()));
after(async () => {
  await client.shutdown();
  client.kill();
});

const text = 'allow reader if principal.role == "r";\ndeny read if principal.banned == true;\ntest "t" {\n    principal { role: "r", }\n    expect allow\n}\n';

test('outline groups rules and tests', async () => {
  const uri = 'file:///l/outline.lirn';
  await client.openAndWait(uri, text);
  const groups = await client.request('textDocument/documentSymbol', { textDocument: { uri } });
  assert.deepStrictEqual(groups.map((g) => [g.name, g.detail, g.kind]), [['Rules', '2 rules', 3], ['Tests', '1 tests', 3]]);
  assert.deepStrictEqual(groups[0].children.map((s) => [s.name, s.detail, s.kind, s.range.start.line]), [
    ['reader', 'Allow rule', 12, 0],
    ['read', 'Deny rule', 12, 1], // "allow reader" on line 0 is not the header of "read": a header ends the rule's name
  ]);
  assert.equal(await client.request('textDocument/documentSymbol', { textDocument: { uri: 'file:///l/none.lirn' } }), null);
});

test('definition jumps to the rule header', async () => {
  const uri = 'file:///l/definition.lirn';
  await client.openAndWait(uri, `${text}test "u" {\n    expect { allow reader }\n}\n`);
  const definition = (line, character) => client.request('textDocument/definition', { textDocument: { uri }, position: { line, character } });
  assert.deepStrictEqual(await definition(7, 24), {
    uri,
    range: { start: { line: 0, character: 6 }, end: { line: 0, character: 12 } },
  });
  assert.equal(await definition(7, 27), null); // end of line
  assert.equal(await definition(0, 17), null); // "principal" is no rule
});

test('formatting replaces the whole document or answers null', async () => {
  const uri = 'file:///l/format.policy';
  await client.openAndWait(uri, 'allow   a if principal.x == 1;\n\n\ndeny b if principal.y == 2;');
  const edits = await client.request('textDocument/formatting', { textDocument: { uri }, options: { tabSize: 4, insertSpaces: true } });
  assert.equal(edits.length, 1);
  assert.deepStrictEqual(edits[0].range, { start: { line: 0, character: 0 }, end: { line: 5, character: 0 } });
  const since = client.notifications.length;
  client.change(uri, edits[0].newText);
  await client.waitFor('textDocument/publishDiagnostics', { predicate: (p) => p.uri === uri, since });
  assert.equal(await client.request('textDocument/formatting', { textDocument: { uri }, options: {} }), null);
  await client.openAndWait('file:///l/bad.lirn', 'allow a if');
  assert.equal(await client.request('textDocument/formatting', { textDocument: { uri: 'file:///l/bad.lirn' }, options: {} }), null);
});
