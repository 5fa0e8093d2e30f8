// Cedar policy and schema files: diagnostics and outlines.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { Client } from '../support/client.mjs';

let client;
before(async () => (client = await Client.initialized()));
after(async () => {
  await client.shutdown();
  client.kill();
});

const range = (l1, c1, l2, c2) => ({ start: { line: l1, character: c1 }, end: { line: l2, character: c2 } });

test('policy diagnostics: the parser first, the conversion as a warning, never test results', async () => {
  const cases = [
    {
      text: '\n\npermit(principal, action resource);',
      diagnostics: [{ range: range(2, 25, 2, 36), severity: 1, source: 'cedar', message: 'Expected Comma, found Resource' }],
    },
    {
      text: 'permit(principal == ?principal, action, resource);',
      diagnostics: [{ range: range(0, 0, 0, 80), severity: 2, source: 'cedar', message: "Lirn import: Template slot '?principal' not supported" }],
    },
    { text: '// permit forbid when unless\npermit(principal, action, resource);', diagnostics: [] },
  ];
  for (const [i, c] of cases.entries()) {
    const uri = `file:///c/p${i}.cedar`;
    const published = await client.openAndWait(uri, c.text);
    assert.deepStrictEqual(published.diagnostics, c.diagnostics, c.text);
  }
  await new Promise((r) => setTimeout(r, 200));
  assert.equal(client.received('lirn/testResults').length, 0);
  assert.equal(client.received('textDocument/publishDiagnostics', 'file:///c/p0.cedar').length, 1);
});

test('outlines of policy and schema files', async () => {
  const policy = 'file:///c/outline.cedar';
  await client.openAndWait(policy, 'permit(principal, action, resource);\n\n\nforbid(principal, action, resource);\n\n\n@id("readers") permit(principal, action, resource);\n');
  const symbols = await client.request('textDocument/documentSymbol', { textDocument: { uri: policy } });
  assert.deepStrictEqual(
    symbols.map((s) => [s.name, s.detail, s.kind, s.range.start.line]),
    [['policy_0', 'permit policy', 12, 0], ['policy_1', 'forbid policy', 12, 3], ['readers', 'permit policy', 12, 6]],
  );

  const schema = 'file:///c/app.cedarschema';
  await client.openAndWait(schema, 'namespace App { entity User; action "view" appliesTo { principal: User, resource: User }; }');
  const [app, ...rest] = await client.request('textDocument/documentSymbol', { textDocument: { uri: schema } });
  assert.equal(rest.length, 0);
  assert.deepStrictEqual([app.name, app.detail, app.kind], ['App', 'namespace', 3]);
  assert.deepStrictEqual(app.children.map((s) => [s.name, s.detail, s.kind]), [['User', 'entity', 5], ['"view"', 'action', 24]]);

  const broken = 'file:///c/broken.cedarschema';
  const published = await client.openAndWait(broken, 'entity User');
  assert.ok(published.diagnostics.length > 0);
  assert.deepStrictEqual(await client.request('textDocument/documentSymbol', { textDocument: { uri: broken } }), []);
  assert.equal(await client.request('textDocument/documentSymbol', { textDocument: { uri: 'file:///c/none.cedar' } }), null);
});

test('hover explains Cedar words, and schema names by their declarations', async () => {
  const hover = (uri, line, character) =>
    client.request('textDocument/hover', { textDocument: { uri }, position: { line, character } });
  const policy = 'file:///c/hover.cedar';
  // "é" is one UTF-16 unit and two bytes: the ranges come back in the client's unit.
  const text = '@advice("é") permit(principal is User, action, resource);';
  await client.openAndWait(policy, text);
  const permit = await hover(policy, 0, text.indexOf('permit') + 2);
  assert.ok(permit.contents.value.startsWith('**permit**'), permit.contents.value);
  assert.deepStrictEqual(permit.range, range(0, 13, 0, 19));
  const user = await hover(policy, 0, text.indexOf('User') + 1);
  // Followed by the declarations of the schemas the earlier tests opened in the same folder.
  assert.ok(user.contents.value.startsWith('**entity type** `User`\n\n---\n\n'), user.contents.value);
  assert.ok((await hover(policy, 0, text.indexOf('action') + 1)).contents.value.startsWith('**action** - The action being requested'));

  const schema = 'file:///c/hover.cedarschema';
  const source = 'namespace App { entity User; action "view" appliesTo { principal: User, resource: User }; }';
  await client.openAndWait(schema, source);
  const declared = await hover(schema, 0, source.lastIndexOf('User') + 1);
  assert.equal(declared.contents.value, '**entity type** `User` in namespace `App`\n\n```cedarschema\nentity User;\n```');
  assert.ok((await hover(schema, 0, 2)).contents.value.startsWith('**namespace**'));
});

test('schema warnings: undeclared types, duplicates and unknown action groups, never errors', async () => {
  const uri = 'file:///c/warn.cedarschema';
  const published = await client.openAndWait(
    uri,
    'entity User in [Grup];\nentity User;\naction read in ["all"] appliesTo { principal: User, resource: User, context: {} };\n',
  );
  assert.deepStrictEqual(
    published.diagnostics.map((d) => [d.severity, d.range.start.line, d.range.start.character, d.message]),
    [
      [2, 0, 16, "Undeclared entity type 'Grup'"],
      [2, 1, 7, "Duplicate declaration of entity type 'User' (first declared on line 1)"],
      [2, 2, 16, 'Unknown action group "all"'],
    ],
  );
});
