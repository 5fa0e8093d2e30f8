// Definition, references, highlights, rename and workspace symbols over a
// policy that imports its schema from a file on disk, in each position unit.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, writeFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { Client } from '../support/client.mjs';
import { marked } from '../support/markers.mjs';

const folder = mkdtempSync(join(tmpdir(), 'lirn-navigation-'));
after(() => rmSync(folder, { recursive: true, force: true }));
const uriOf = (name) => pathToFileURL(join(folder, name)).href;

const schemaSource = `// Schéma partagé 😀
mod app {
  abstract Named { $nameDecl[[prénom]] String }
  actor $userDecl[[Üser]] is Named { role String };
  resource Doc { owner $userRef[[Üser]] };
}
`;
const policySource = `import "schema.lirn";
allow $ruleDecl[[lire]] if principal is $user[[Ü^ser]] and principal.$name[[pré$field^nom]] == "Zoë 😀";
allow edit if resource is Doc and resource.owner.$name[[prénom]] == "x";
test "lecture" {
  principal { $name[[prénom]]: "Zoë" }
  expect { allow $ruleRef[[li$rule^re]], allow edit }
}
`;
writeFileSync(join(folder, 'schema.lirn'), marked(schemaSource).text);
const schemaUri = uriOf('schema.lirn');
const policyUri = uriOf('policy.lirn');

async function clientIn(unit) {
  const client = new Client();
  client.initializeResult = await client.request('initialize', {
    processId: null,
    rootUri: null,
    capabilities: { general: { positionEncodings: [unit] } },
  });
  client.notify('initialized', {});
  return client;
}

const at = (uri, position) => ({ textDocument: { uri }, position });
const placeKey = (l) => [l.uri, l.range.start.line, l.range.start.character].join(' ');
const byPlace = (a, b) => placeKey(a).localeCompare(placeKey(b));

for (const unit of ['utf-16', 'utf-8', 'utf-32']) {
  test(`navigation across an import in ${unit}`, async () => {
    const schema = marked(schemaSource, unit);
    const policy = marked(policySource, unit);
    const client = await clientIn(unit);
    try {
      assert.equal(client.initializeResult.capabilities.positionEncoding, unit);
      const diagnostics = await client.openAndWait(policyUri, policy.text);
      // The imported schema is seen: no unknown types or fields, no unread import.
      assert.deepStrictEqual(diagnostics.diagnostics.filter((d) => /Unknown|does not exist|import/i.test(d.message)), []);

      assert.deepStrictEqual(await client.request('textDocument/definition', at(policyUri, policy.point())), {
        uri: schemaUri,
        range: schema.range('userDecl'),
      });

      const references = await client.request('textDocument/references', {
        ...at(policyUri, policy.point('field')),
        context: { includeDeclaration: true },
      });
      const expected = [
        ...policy.ranges('name').map((range) => ({ uri: policyUri, range })),
        { uri: schemaUri, range: schema.range('nameDecl') },
      ];
      assert.deepStrictEqual(references.sort(byPlace), expected.sort(byPlace));

      const edit = await client.request('textDocument/rename', { ...at(policyUri, policy.point()), newName: 'Personne' });
      const edited = (uri) => edit.changes[uri].map((e) => [e.range, e.newText]);
      assert.deepStrictEqual(edited(policyUri), [[policy.range('user'), 'Personne']]);
      assert.deepStrictEqual(edited(schemaUri), [
        [schema.range('userDecl'), 'Personne'],
        [schema.range('userRef'), 'Personne'],
      ]);
    } finally {
      await client.shutdown();
      client.kill();
    }
  });
}

test('highlights, prepareRename, a refused rename and workspace symbols', async () => {
  const policy = marked(policySource);
  const schema = marked(schemaSource);
  const client = await Client.initialized();
  try {
    const capabilities = client.initializeResult.capabilities;
    assert.equal(capabilities.referencesProvider, true);
    assert.equal(capabilities.documentHighlightProvider, true);
    assert.deepStrictEqual(capabilities.renameProvider, { prepareProvider: true });
    assert.equal(capabilities.workspaceSymbolProvider, true);
    await client.openAndWait(policyUri, policy.text);

    const highlights = await client.request('textDocument/documentHighlight', at(policyUri, policy.point('rule')));
    assert.deepStrictEqual(highlights, [
      { range: policy.range('ruleDecl'), kind: 3 },
      { range: policy.range('ruleRef'), kind: 2 },
    ]);
    assert.deepStrictEqual(
      await client.request('textDocument/prepareRename', at(policyUri, policy.point('rule'))),
      policy.range('ruleRef'),
    );
    assert.equal(await client.request('textDocument/prepareRename', at(policyUri, { line: 0, character: 2 })), null);

    await assert.rejects(
      client.request('textDocument/rename', { ...at(policyUri, policy.point('rule')), newName: 'edit' }),
      (error) => error.code === -32803 && error.message === "A rule named 'edit' already exists",
    );
    await assert.rejects(
      client.request('textDocument/rename', { ...at(policyUri, policy.point('rule')), newName: 'deny' }),
      (error) => error.message === "'deny' is a keyword and cannot be used as a name",
    );
    // Bad positions give empty answers, never errors.
    assert.deepStrictEqual(
      await client.request('textDocument/references', { ...at(policyUri, { line: 99, character: 99 }), context: { includeDeclaration: true } }),
      [],
    );
    assert.equal(await client.request('textDocument/rename', { ...at(uriOf('closed.lirn'), policy.point()), newName: 'x' }), null);

    const symbols = await client.request('workspace/symbol', { query: 'ÜS' });
    assert.deepStrictEqual(symbols.map((s) => [s.name, s.kind, s.location.uri, s.location.range]), [
      ['Üser', 5, schemaUri, schema.range('userDecl')],
    ]);
    const all = await client.request('workspace/symbol', { query: '' });
    assert.deepStrictEqual(all.map((s) => s.name), ['lire', 'edit', 'lecture', 'Named', 'Üser', 'Doc']);
  } finally {
    await client.shutdown();
    client.kill();
  }
});

test('unreadable and cyclic imports are reported on the import string', async () => {
  writeFileSync(join(folder, 'b.lirn'), 'import "a.lirn";\n');
  const missing = marked('import [["missing.lirn"]];\n');
  const cyclic = marked('import [["b.lirn"]];\n');
  const client = await Client.initialized();
  try {
    const problems = async (name, source) =>
      (await client.openAndWait(uriOf(name), source.text)).diagnostics.map((d) => [d.message, d.range]);
    assert.deepStrictEqual(await problems('missing.user.lirn', missing), [
      ['Cannot read imported file: missing.lirn (no such file)', missing.range()],
    ]);
    assert.deepStrictEqual(await problems('a.lirn', cyclic), [['Import cycle: a.lirn -> b.lirn -> a.lirn', cyclic.range()]]);
  } finally {
    await client.shutdown();
    client.kill();
  }
});

test('a change to an open imported document is seen by its importers', async () => {
  const client = await Client.initialized();
  try {
    const lib = uriOf('open-lib.lirn'); // open only: never written to disk
    const main = uriOf('open-main.lirn');
    await client.openAndWait(lib, 'mod m { actor User { role String }; }\n');
    const first = await client.openAndWait(main, 'import "open-lib.lirn";\nallow r if principal is User and principal.role == "a";\n');
    const errors = (published) => published.diagnostics.filter((d) => d.severity === 1).map((d) => d.message);
    assert.deepStrictEqual(errors(first), []);
    const since = client.notifications.length;
    client.change(lib, 'mod m { actor User { level Long }; }\n');
    const again = await client.waitFor('textDocument/publishDiagnostics', { predicate: (p) => p.uri === main, since });
    assert.deepStrictEqual(errors(again), ["Field 'role' does not exist on type 'User'"]);
  } finally {
    await client.shutdown();
    client.kill();
  }
});
