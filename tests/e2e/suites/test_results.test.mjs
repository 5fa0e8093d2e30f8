// The inline-test stage of ".lirn" files: one publish per revision with the
// coverage warnings among the diagnostics (so they never blink), then
// lirn/testResults.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { Client } from '../support/client.mjs';

let client;
before(async () => (client = await Client.initialized()));
after(async () => {
  await client.shutdown();
  client.kill();
});

const range = (line, start, end) => ({ start: { line, character: start }, end: { line, character: end } });
const warning = (line, start, end, message) => ({ range: range(line, start, end), severity: 2, source: 'lirn', message });

// Every message about `uri` after opening it, once the stage has settled.
async function stageOf(uri, text) {
  const since = client.notifications.length;
  client.open(uri, text);
  await client.waitFor('textDocument/publishDiagnostics', { predicate: (p) => p.uri === uri, since });
  await new Promise((r) => setTimeout(r, 300));
  return client.notifications.slice(since).filter((n) => n.params?.uri === uri).map((n) => [n.method, n.params]);
}

test('rules without tests are warned about, with empty results', async () => {
  const uri = 'file:///t/untested.lirn';
  const messages = await stageOf(uri, 'allow readers if principal.role == "reader";\n\n  deny banned if principal.banned;\n');
  assert.deepStrictEqual(messages.map(([m]) => m), ['textDocument/publishDiagnostics', 'lirn/testResults']);
  assert.deepStrictEqual(messages[1][1], { uri, tests: [], coverage: [] });
  assert.equal(messages[0][1].version, 1);
  assert.deepStrictEqual(messages[0][1].diagnostics.filter((d) => /coverage/.test(d.message)), [
    warning(0, 6, 13, "Rule 'readers' has no test coverage"),
    warning(2, 7, 13, "Rule 'banned' has no test coverage"),
  ]);
});

test('test results and partial coverage', async () => {
  const uri = 'file:///t/tested.lirn';
  const text = [
    'allow admins if principal.role == "admin";',
    'test "admin allowed" {',
    '    principal { role: "admin" }',
    '    expect allow',
    '}',
    'test "wrong expectation" {',
    '    principal { role: "admin" }',
    '    expect deny',
    '}',
    '',
  ].join('\n');
  const messages = await stageOf(uri, text);
  assert.deepStrictEqual(messages.map(([m]) => m), ['textDocument/publishDiagnostics', 'lirn/testResults']);
  const results = messages[1][1];
  assert.deepStrictEqual(results.tests.map((t) => [t.name, t.line, t.passed]), [['admin allowed', 1, true], ['wrong expectation', 5, false]]);
  assert.equal(results.tests[0].message, '');
  assert.ok(results.tests[1].message.length > 0);
  assert.deepStrictEqual(results.coverage, [{ name: 'admins', line: 0, has_positive: true, has_negative: false, status: 'partial' }]);
  assert.deepStrictEqual(messages[0][1].diagnostics.at(-1), warning(0, 6, 12, "Rule 'admins' is partially covered: no test checks the negative case"));
});

test('names with quotes and non-ASCII letters arrive as written', async () => {
  const uri = 'file:///t/names.lirn';
  const text = '// é 日本 😀\nallow "sé\\"r 😀" if principal.role == "a\\"é";\ntest "«quoted» \\"t\\" 😀" {\n  principal { role: "a\\"é" }\n  expect deny\n}\n';
  const [, [, results]] = await stageOf(uri, text);
  assert.deepStrictEqual(results.tests.map((t) => [t.name, t.line, t.passed]), [['«quoted» "t" 😀', 2, false]]);
  assert.match(results.tests[0].message, /./);
  assert.deepStrictEqual(results.coverage, [{ name: 'sé"r 😀', line: 1, has_positive: true, has_negative: false, status: 'partial' }]);
});

test('one publish when the file neither tests nor compiles; no stage without ".lirn"', async () => {
  const broken = await stageOf('file:///t/broken.lirn', 'allow a if principal.x ==');
  assert.deepStrictEqual(broken.map(([m]) => m), ['textDocument/publishDiagnostics', 'lirn/testResults']);
  assert.deepStrictEqual(broken[1][1], { uri: 'file:///t/broken.lirn', tests: [], coverage: [] });

  const other = await stageOf('file:///t/policy.txt', 'allow a if principal.x;');
  assert.deepStrictEqual(other.map(([m]) => m), ['textDocument/publishDiagnostics']);
});
