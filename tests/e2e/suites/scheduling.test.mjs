// Scheduling of the analyses: requests that need no analysis are answered
// while a long one runs, a newer text cancels the analysis of the older one,
// one publish per revision carries the editor's version, and the end of the
// session does not wait for analyses.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { Client, peakRssMb } from '../support/client.mjs';

// Record types nested in a field, thousands deep: a shape whose parse takes
// long enough that the requests below arrive while it runs.
const slowText = (depth) => `allow a if principal.x == 1;\nmod m { actor U { f ${'{ a '.repeat(depth)}${'}'.repeat(depth)} }; };\n`;
const SLOW = slowText(16000);

test('completion and hover are answered while a long analysis runs, before its publish', async () => {
  const client = await Client.initialized();
  try {
    client.open('file:///slow.lirn', SLOW);
    const started = Date.now();
    const completion = await client.request('textDocument/completion', {
      textDocument: { uri: 'file:///slow.lirn' }, position: { line: 0, character: 0 },
    });
    const hover = await client.request('textDocument/hover', {
      textDocument: { uri: 'file:///slow.lirn' }, position: { line: 0, character: 12 },
    });
    assert.ok(completion.length > 0);
    assert.match(hover.contents.value, /principal/);
    // Far below the analysis of that text, were they queued behind it.
    assert.ok(Date.now() - started < 2000, `answered after ${Date.now() - started} ms`);
  } finally {
    client.kill();
  }
});

test('exit ends the process promptly while analyses run', async () => {
  const client = await Client.initialized();
  try {
    for (let i = 0; i < 4; i++) client.open(`file:///slow${i}.lirn`, SLOW);
    await client.request('textDocument/completion', { textDocument: { uri: 'file:///slow0.lirn' }, position: { line: 0, character: 0 } });
    await client.request('shutdown', null);
    const started = Date.now();
    client.notify('exit');
    assert.equal(await client.server.exited, 0);
    assert.ok(Date.now() - started < 5000, `exit took ${Date.now() - started} ms`);
  } finally {
    client.kill();
  }
});

test('a newer text replaces the long analysis of the older one, published once with its version', async () => {
  const client = await Client.initialized();
  try {
    const uri = 'file:///replaced.lirn';
    client.open(uri, SLOW);
    client.change(uri, 'allow a if principal.x == 1;\n', 7);
    const published = await client.waitFor('textDocument/publishDiagnostics', {
      predicate: (p) => p.uri === uri && p.version === 7, timeout: 20000,
    });
    await client.drained();
    // The new text is published once, with its coverage warning in the same
    // list, and nothing of the older text follows it.
    const versions = client.received('textDocument/publishDiagnostics', uri).map((p) => p.version);
    assert.deepEqual(versions.filter((v) => v === 7), [7]);
    assert.equal(versions.at(-1), 7);
    assert.ok(published.diagnostics.some((d) => /test coverage/.test(d.message)), JSON.stringify(published));
  } finally {
    client.kill();
  }
});

// Memory stays proportionate to the text: the syntax is parsed in pieces, and
// nothing else is built. Items apart as authors keep them (blank lines,
// comments), and one item too long for a piece, are cut all the same.
for (const [uri, head, item, broken] of [
  ['file:///huge.lirn', '', 'allow r if principal.x == 1;\n', 'allow broken if ;\n'],
  ['file:///apart.lirn', '', 'allow r if principal.x == 1;\n\n// next\n', 'allow broken if ;\n'],
  ['file:///long.lirn', 'allow r if\n', 'principal.x == 1 or\n', 'true;\nallow broken if ;\n'],
  ['file:///huge.cedar', '', 'permit(principal, action, resource) when { principal.x == 1 };\n\n', 'permit(principal,;\n'],
]) {
  test(`a file above the size limit gets a syntax-only analysis announced once (${uri})`, async () => {
    const client = await Client.initialized();
    try {
      const text = head + item.repeat(Math.ceil((6 * 1024 * 1024) / item.length)) + broken;
      const since = client.notifications.length;
      client.open(uri, text);
      const published = await client.waitFor('textDocument/publishDiagnostics', { predicate: (p) => p.uri === uri, since, timeout: 60000 });
      const notices = published.diagnostics.filter((d) => d.severity === 3);
      assert.equal(notices.length, 1);
      assert.match(notices[0].message, /larger than 800 KiB/);
      const errors = published.diagnostics.filter((d) => d.severity === 1);
      assert.ok(errors.length > 0 && errors.every((d) => d.range.start.line >= text.split('\n').length - 2), JSON.stringify(errors));
      const symbols = await client.request('textDocument/documentSymbol', { textDocument: { uri } });
      assert.deepEqual(symbols, []);
      // A sanitizer's shadow memory and quarantine are no measure of ours.
      if (!process.env.LIRN_SANITIZED) {
        const peak = peakRssMb(client.server.child.pid);
        assert.ok(peak <= (20 * text.length) / 2 ** 20 + 30, `peak ${peak.toFixed(1)} MB for ${text.length} bytes`);
      }
    } finally {
      client.kill();
    }
  });
}

// A file of many small items costs more per byte than the size limit allows
// for: above the item limit it gets the same syntax-only analysis, and
// back under it the full one again.
test('a file with more top-level items than the limit gets a syntax-only analysis', async () => {
  const client = await Client.initialized();
  try {
    const uri = 'file:///many.lirn';
    const text = 'allow r if principal.x == 1;\n'.repeat(6600) + 'allow broken if ;\n';
    let since = client.notifications.length;
    client.open(uri, text);
    let published = await client.waitFor('textDocument/publishDiagnostics', { predicate: (p) => p.uri === uri, since });
    const notices = published.diagnostics.filter((d) => d.severity === 3);
    assert.equal(notices.length, 1);
    assert.match(notices[0].message, /more than 6500 top-level items/);
    assert.deepEqual(published.diagnostics.filter((d) => d.severity === 1).map((d) => d.range.start.line), [6600]);
    assert.deepEqual(await client.request('textDocument/documentSymbol', { textDocument: { uri } }), []);
    // The last rules taken out: a full analysis, with the outline.
    since = client.notifications.length;
    client.change(uri, 'allow r if principal.x == 1;\n'.repeat(100));
    published = await client.waitFor('textDocument/publishDiagnostics', { predicate: (p) => p.uri === uri && p.version === 2, since });
    assert.equal(published.diagnostics.filter((d) => d.severity === 3).length, 0);
    assert.notDeepEqual(await client.request('textDocument/documentSymbol', { textDocument: { uri } }), []);
  } finally {
    client.kill();
  }
});
