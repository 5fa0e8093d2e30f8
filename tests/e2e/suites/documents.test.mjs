// Open documents, hover, completion and the diagnostics they trigger.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { Client } from '../support/client.mjs';

let client;
before(async () => (client = await Client.initialized()));
after(async () => {
  await client.shutdown();
  client.kill();
});

const hover = (uri, line, character) =>
  client.request('textDocument/hover', { textDocument: { uri }, position: { line, character } });

test('hover follows the word rule', async () => {
  const uri = 'file:///hover.lirn';
  await client.openAndWait(uri, 'allow read_doc if principal.role == "x";\nAllow é test\r\n');
  const allowText = '**allow** - Declares a rule that permits access when conditions match.';
  const cases = [
    { at: [0, 1], value: allowText, range: [0, 0, 5] },
    { at: [0, 5], value: allowText, range: [0, 0, 5] }, // on the space after the word
    { at: [0, 7], rule: '**allow** rule `read_doc`', range: [0, 6, 14] }, // a rule's name: the rule, not a keyword
    { at: [0, 20], value: '**principal** - The entity making the request (e.g., a user).', range: [0, 18, 27] },
    { at: [1, 2], value: null }, // Allow
    { at: [1, 9], value: '**test** - Declares an inline test block. Tests are run with `lirn test` and shown live in the editor.', range: [1, 8, 12] },
    { at: [1, 12], value: null }, // end of line, "\r" excluded
    { at: [2, 0], value: null }, // past the last line
  ];
  for (const c of cases) {
    const result = await hover(uri, ...c.at);
    if (c.rule) {
      assert.ok(result.contents.value.startsWith(c.rule), JSON.stringify(c.at));
      assert.deepStrictEqual(result.range, { start: { line: c.range[0], character: c.range[1] }, end: { line: c.range[0], character: c.range[2] } });
      continue;
    }
    if (c.value === null) {
      assert.equal(result, null, JSON.stringify(c.at));
      continue;
    }
    const [line, start, end] = c.range;
    assert.deepStrictEqual(
      result,
      { contents: { kind: 'markdown', value: c.value }, range: { start: { line, character: start }, end: { line, character: end } } },
      JSON.stringify(c.at),
    );
  }
});

test('completion with no Lirn text to read is the keyword list', async () => {
  const first = await client.request('textDocument/completion', { textDocument: { uri: 'file:///none.lirn' }, position: { line: 0, character: 0 } });
  const cedar = await client.request('textDocument/completion', { textDocument: { uri: 'file:///p.cedar' }, position: { line: 9, character: 9 } });
  assert.deepStrictEqual(cedar, first);
  assert.deepStrictEqual(first.map((i) => i.label), [
    'allow', 'deny', 'if', 'and', 'or', 'not', 'in', 'forall', 'exists', 'principal', 'action', 'resource', 'context', 'test',
    'containsAll', 'containsAny', 'isInRange', 'isIpv4', 'isIpv6', 'isLoopback', 'isMulticast',
    'lessThan', 'lessThanOrEqual', 'greaterThan', 'greaterThanOrEqual',
  ]);
  assert.deepStrictEqual(first[0], {
    label: 'allow', kind: 14, detail: 'Permit access rule', insertText: 'allow ${1:rule_name} if\n    ${2:condition};', insertTextFormat: 2,
  });
  assert.deepStrictEqual(first[6], { label: 'in', kind: 24, detail: 'Membership check' });
  assert.deepStrictEqual(first[12], { label: 'context', kind: 6, detail: 'Request context' });
});

test('change applies whole texts and ranges in order; close forgets the document', async () => {
  const uri = 'file:///change.lirn';
  await client.openAndWait(uri, 'deny x if y;');
  const since = client.notifications.length;
  client.notify('textDocument/didChange', {
    textDocument: { uri, version: 2 },
    contentChanges: [
      { text: 'deny x if y;\nfirst' },
      // On the text the first change left.
      { range: { start: { line: 1, character: 0 }, end: { line: 1, character: 5 } }, text: 'allow z if w;' },
    ],
  });
  // Wait for the new text's last publish (its coverage warning names rule z):
  // the opened text's own republish may still arrive after `since`.
  const namesZ = (p) => p.uri === uri && p.diagnostics.some((d) => d.message.includes("'z'"));
  await client.waitFor('textDocument/publishDiagnostics', { predicate: namesZ, since });
  assert.equal((await hover(uri, 1, 2)).range.end.character, 5); // "allow" now, not "first"
  // An empty change list publishes nothing and keeps the text.
  const before = client.received('textDocument/publishDiagnostics', uri).length;
  client.notify('textDocument/didChange', { textDocument: { uri, version: 3 }, contentChanges: [] });
  assert.ok(await hover(uri, 1, 2));
  assert.equal(client.received('textDocument/publishDiagnostics', uri).length, before);

  client.notify('textDocument/didClose', { textDocument: { uri } });
  assert.equal(await hover(uri, 1, 2), null);
});

test('after a burst of changes the editor ends on the diagnostics of the last text', async () => {
  for (let round = 0; round < 3; round++) {
    const uri = `file:///burst${round}.policy`;
    await client.openAndWait(uri, 'allow a if b;');
    // Clean texts, then a broken one last: no result of an older (clean)
    // text may arrive after the broken text's diagnostics.
    for (let i = 0; i < 20; i++) client.change(uri, `allow a${i} if b${'x'.repeat(i * 50)};`, i + 2);
    client.change(uri, 'allow broken if', 30);
    await client.waitFor('textDocument/publishDiagnostics', { predicate: (p) => p.uri === uri && p.diagnostics.length > 0 });
    await new Promise((r) => setTimeout(r, 300));
    const published = client.received('textDocument/publishDiagnostics', uri);
    assert.ok(published.at(-1).diagnostics.length > 0, `round ${round}`);
    assert.equal(published.at(-1).version, 30);
  }
});

test('a document opened twice keeps the second text and publishes twice', async () => {
  const uri = 'file:///twice.policy';
  await client.openAndWait(uri, 'deny a if b;');
  await client.openAndWait(uri, 'allow a if b;');
  assert.equal((await hover(uri, 0, 0)).range.end.character, 5);
  assert.equal(client.received('textDocument/publishDiagnostics', uri).length, 2);
});
