// Code lenses over the inline tests, lirn.runTests, folding and selection
// ranges, through the real client library on a file with a schema and tests.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { Client } from '../support/client.mjs';
import { marked } from '../support/markers.mjs';

let client;
before(async () => {
  client = new Client();
  client.requestHandlers['workspace/codeLens/refresh'] = () => null;
  client.initializeResult = await client.request('initialize', {
    processId: null,
    rootUri: null,
    capabilities: {
      workspace: { codeLens: { refreshSupport: true } },
      textDocument: { foldingRange: { lineFoldingOnly: true } },
    },
  });
  client.notify('initialized', {});
  await client.waitFor('window/logMessage');
});
after(async () => {
  await client.shutdown();
  client.kill();
});

// Unnamed ranges hold the text each block folds, `c` the comment run's.
const fixture = (expectation) => marked(`// Bücher 📚: readers read,$c[[
// strangers do not.]]
mod library {[[
  actor User { role String }
  resource Book { shelf String }]]
}

allow $readers[[readers]] if[[
    principal.$role[[ro^le]] == "reader";]]

deny $strangers[[strangers]] if principal.role == "stranger";

test $reads[["reader reads"]] {[[
    principal { role: "reader" }
    expect allow]]
}

test $blocked[["stranger blocked"]] {[[
    principal { role: "stranger" }
    expect ${expectation}]]
}
`);

const uri = 'file:///lenses/library.lirn';
const lens = (range, title) => ({ range, command: { title, command: 'lirn.runTests', arguments: [uri] } });

test('lenses show each test result and rule coverage; folds and selections follow the blocks', async () => {
  const m = fixture('allow');
  await client.openAndWait(uri, m.text);

  const lenses = await client.request('textDocument/codeLens', { textDocument: { uri } });
  assert.deepStrictEqual(lenses, [
    lens(m.range('readers'), 'covered both ways'),
    lens(m.range('strangers'), 'covered both ways'),
    lens(m.range('reads'), '✓ passed'),
    lens(m.range('blocked'), '✗ failed: expected Allow, got Deny'),
  ]);

  // The client folds whole lines only: no characters.
  const folds = await client.request('textDocument/foldingRange', { textDocument: { uri } });
  const expected = [
    ...m.ranges('c').map((r) => ({ startLine: r.start.line, endLine: r.end.line, kind: 'comment' })),
    ...m.ranges('').map((r) => ({ startLine: r.start.line, endLine: r.end.line })),
  ].sort((a, b) => a.startLine - b.startLine);
  assert.deepStrictEqual(folds, expected);

  const [selection] = await client.request('textDocument/selectionRange', {
    textDocument: { uri },
    positions: [m.point()],
  });
  assert.deepStrictEqual(selection.range, m.range('role'));
  const chain = [];
  for (let link = selection; link; link = link.parent) chain.push(link.range);
  const lines = m.text.split('\n');
  const end = { line: lines.length - 1, character: lines.at(-1).length };
  assert.deepStrictEqual(chain.at(-1), { start: { line: 0, character: 0 }, end });
  assert.ok(chain.some((r) => r.start.line === m.range('readers').start.line && r.start.character === 0),
    'the rule is one step');
});

test('lirn.runTests after an edit republishes the results and refreshes the lenses', async () => {
  const m = fixture('deny');
  const since = client.notifications.length;
  client.change(uri, m.text, 2);
  const answer = await client.request('workspace/executeCommand', { command: 'lirn.runTests', arguments: [uri] });
  assert.equal(answer, null);
  await client.waitFor('workspace/codeLens/refresh', { since });
  const results = await client.waitFor('lirn/testResults', { since, predicate: (p) => p.tests.every((t) => t.passed) });
  assert.deepStrictEqual(results.tests.map((t) => t.name), ['reader reads', 'stranger blocked']);
  const lenses = await client.request('textDocument/codeLens', { textDocument: { uri } });
  assert.deepStrictEqual(lenses.find((l) => l.range.start.line === m.range('blocked').start.line),
    lens(m.range('blocked'), '✓ passed'));
});

test('while a test block does not read, the lenses keep the last results, marked as such', async () => {
  const published = async (text, version) => {
    const since = client.notifications.length;
    client.change(uri, text, version);
    await client.waitFor('textDocument/publishDiagnostics', { since, predicate: (p) => p.uri === uri && p.version === version });
  };
  const ran = fixture('deny');
  await published(ran.text, 3);
  const broken = fixture('deny\n    principal { role: }');
  await published(broken.text, 4);
  const earlier = ' (before the last edit)';
  assert.deepStrictEqual(await client.request('textDocument/codeLens', { textDocument: { uri } }), [
    lens(broken.range('readers'), `covered both ways${earlier}`),
    lens(broken.range('strangers'), `covered both ways${earlier}`),
    lens(broken.range('reads'), `✓ passed${earlier}`),
    lens(broken.range('blocked'), `✓ passed${earlier}`),
  ]);
  // Once the file reads again its own results replace them.
  const mended = fixture('allow');
  await published(mended.text, 5);
  const lenses = await client.request('textDocument/codeLens', { textDocument: { uri } });
  assert.deepStrictEqual(lenses.map((l) => l.command.title),
    ['covered both ways', 'covered both ways', '✓ passed', '✗ failed: expected Allow, got Deny']);
});

test('Cedar files: no lenses, policies and comment runs fold', async () => {
  const m = marked(`// one$c[[
// two]]
permit ([[
  principal,
  action,
  resource]]
);
`);
  const cedar = 'file:///lenses/p.cedar';
  await client.openAndWait(cedar, m.text);
  assert.deepStrictEqual(await client.request('textDocument/codeLens', { textDocument: { uri: cedar } }), []);
  assert.deepStrictEqual(await client.request('textDocument/foldingRange', { textDocument: { uri: cedar } }), [
    { startLine: 0, endLine: 1, kind: 'comment' },
    { startLine: 2, endLine: 5 },
  ]);
});
