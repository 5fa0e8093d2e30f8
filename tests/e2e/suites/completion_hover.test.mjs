// Completion by context and hover on a small workspace on disk: a policy
// with a schema, an import and tests, a second Lirn file and a folder to
// import from, and a Cedar policy beside its schema.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, mkdirSync, writeFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { Client } from '../support/client.mjs';
import { marked } from '../support/markers.mjs';

const SCHEMA = `use schema;
import "shared.lirn";
mod app {
  abstract Named { name String, };
  actor User is Named { role String, };
  resource Doc { owner String, };
  action "view" appliesTo { actor User, resource Doc, };
};
`;

// Rules and tests after the schema; the comment and the string put
// characters of one, two and four UTF-8 bytes before the marked places.
const POLICY = `${SCHEMA}// é😀 ü
allow $rule[[rea$ruleAt^ders]] if principal is User and "é😀" == principal.$field[[ro$fieldAt^le]];
deny strangers if resource is $type[[D$typeAt^oc]] and resource.owner != "x";
test "reader views" {
  action "view"
  principal { role: "é😀", name: "r", }
  resource { owner: "x", }
  expect { allow $entry[[r$entryAt^eaders]] }
}
`;

let folder;
const uriOf = (name) => pathToFileURL(join(folder, name)).href;

before(() => {
  folder = mkdtempSync(join(tmpdir(), 'lirn-complete-'));
  mkdirSync(join(folder, 'rules'));
  writeFileSync(join(folder, 'shared.lirn'), 'allow shared if principal.id == "s";\n');
  writeFileSync(join(folder, 'notes.txt'), 'not Lirn\n');
  writeFileSync(join(folder, 'rules', 'extra.lirn'), 'deny extra;\n');
  writeFileSync(join(folder, 'photos.cedarschema'), 'entity User { age: Long };\naction view appliesTo { principal: User, resource: User };\n');
});
after(() => rmSync(folder, { recursive: true, force: true }));

async function clientIn(unit) {
  const client = new Client();
  await client.request('initialize', { processId: null, rootUri: null, capabilities: { general: { positionEncodings: [unit] } } });
  client.notify('initialized', {});
  return client;
}

const complete = (client, uri, position) => client.request('textDocument/completion', { textDocument: { uri }, position });
const hover = (client, uri, position) => client.request('textDocument/hover', { textDocument: { uri }, position });

for (const unit of ['utf-8', 'utf-16', 'utf-32']) {
  test(`fields, rules and types after multibyte text, in ${unit}`, async () => {
    const client = await clientIn(unit);
    try {
      const m = marked(POLICY, unit);
      const uri = uriOf(`policy-${unit}.lirn`);
      await client.openAndWait(uri, m.text);

      const fields = await complete(client, uri, m.point('fieldAt'));
      assert.deepEqual(fields.map((i) => [i.label, i.detail]), [['role', 'String'], ['name', 'String']]);
      const partial = { start: m.range('field').start, end: m.point('fieldAt') };
      assert.deepEqual(fields[0].textEdit, { range: partial, newText: 'role' });
      assert.equal(fields[1].documentation.value, 'Field of `User`, declared by `Named`');

      const field = await hover(client, uri, m.point('fieldAt'));
      assert.deepEqual(field.range, m.range('field'));
      assert.equal(field.contents.value, '**field** `role`: `String`\n\nOn actor `User`');

      const rule = await hover(client, uri, m.point('ruleAt'));
      assert.deepEqual(rule.range, m.range('rule'));
      assert.match(rule.contents.value, /^\*\*allow\*\* rule `readers`\n\n```lirn\nallow readers if principal is User/);
      assert.match(rule.contents.value, /Coverage: /);
      const entry = await hover(client, uri, m.point('entryAt'));
      assert.deepEqual(entry.range, m.range('entry'));
      assert.equal(entry.contents.value, rule.contents.value);

      const type = await hover(client, uri, m.point('typeAt'));
      assert.deepEqual(type.range, m.range('type'));
      assert.equal(type.contents.value, '**resource** `Doc`\n\n- `owner`: `String`');
    } finally {
      await client.shutdown();
    }
  });
}

test('completion follows the text being typed, from the declarations analysed last', async () => {
  const client = await Client.initialized();
  try {
    const uri = uriOf('typing.lirn');
    await client.openAndWait(uri, SCHEMA);
    const cases = [
      { typed: 'allow r if principal is User and principal.^', labels: ['role', 'name'] },
      { typed: 'allow r if principal is ^', labels: ['Doc', 'Named', 'User'] },
      { typed: 'allow r if resource is Doc and resource.ow^', labels: ['owner'] },
      { typed: 'allow r if principal.^', labels: [] },
      { typed: 'test "t" { action "view" principal { ^ } }', labels: ['role', 'name'] },
      // Rules of the text itself: asked once its analysis is published.
      { typed: 'allow a;\ndeny b;\ntest "t" { expect { ^ } }', labels: ['a', 'b'], settle: true },
      { typed: 'import "^', labels: ['rules/', 'shared.lirn'] },
      { typed: 'import "rules/^";', labels: ['extra.lirn'] },
      { typed: '// principal.^', labels: [] },
    ];
    let version = 2;
    for (const c of cases) {
      const m = marked(SCHEMA + c.typed);
      // Asked at once, unless settling: the new text's analysis may not exist yet.
      const since = client.notifications.length;
      client.change(uri, m.text, version);
      if (c.settle) {
        await client.waitFor('textDocument/publishDiagnostics', { predicate: (p) => p.uri === uri && p.version === version, since });
      }
      version += 1;
      const items = await complete(client, uri, m.point());
      assert.deepEqual(items.map((i) => i.label), c.labels, c.typed);
    }
    const m = marked(`${SCHEMA}allow r if pri^`);
    client.change(uri, m.text, version++);
    const keywords = await complete(client, uri, m.point());
    const principal = keywords.find((i) => i.label === 'principal');
    assert.deepEqual(principal.textEdit.range, { start: { line: m.point().line, character: 11 }, end: m.point() });
  } finally {
    await client.shutdown();
  }
});

test('a Cedar policy shows the declarations of the schemas in its folder, open ones first', async () => {
  const client = await Client.initialized();
  try {
    const m = marked('permit(principal == $user^User::"alice", action == Act$view^ion::"view", resource);');
    const uri = uriOf('photos.cedar');
    await client.openAndWait(uri, m.text);
    const user = await hover(client, uri, m.point('user'));
    assert.match(user.contents.value, /entity User \{ age: Long \};/);
    assert.match(user.contents.value, /Declared in `photos.cedarschema`/);
    const view = await hover(client, uri, m.point('view'));
    assert.match(view.contents.value, /action view appliesTo/);

    // The open document's text wins over the file on disk.
    await client.openAndWait(uriOf('photos.cedarschema'), 'entity User { age: Long, nick: String };\n');
    const edited = await hover(client, uri, m.point('user'));
    assert.match(edited.contents.value, /nick: String/);
    assert.equal(edited.contents.value.match(/Declared in/g).length, 1);
  } finally {
    await client.shutdown();
  }
});

test('a Cedar policy shows the schemas of its workspace folder, found when the folder is added', async () => {
  const workspace = mkdtempSync(join(tmpdir(), 'lirn-workspace-'));
  mkdirSync(join(workspace, 'schema'));
  mkdirSync(join(workspace, 'policies', 'photos'), { recursive: true });
  mkdirSync(join(workspace, 'node_modules', 'pkg'), { recursive: true });
  writeFileSync(join(workspace, 'schema', 'app.cedarschema'), 'entity Album { owner: String };\n');
  writeFileSync(join(workspace, 'node_modules', 'pkg', 'x.cedarschema'), 'entity Album { vendored: Long };\n');
  const workspaceUri = pathToFileURL(workspace).href;
  const client = new Client();
  try {
    await client.request('initialize', { processId: null, rootUri: null, workspaceFolders: null, capabilities: {} });
    client.notify('initialized', {});
    const m = marked('permit(principal == Al$album^bum::"trip", action, resource);');
    const uri = pathToFileURL(join(workspace, 'policies', 'photos', 'p.cedar')).href;
    await client.openAndWait(uri, m.text);
    // No workspace folder: only the policy's own folder, which has no schema.
    const alone = await hover(client, uri, m.point('album'));
    assert.doesNotMatch(alone?.contents.value ?? '', /Declared in/);

    client.notify('workspace/didChangeWorkspaceFolders', { event: { added: [{ uri: workspaceUri, name: 'w' }], removed: [] } });
    const seen = await hover(client, uri, m.point('album'));
    assert.match(seen.contents.value, /entity Album \{ owner: String \};/);
    assert.match(seen.contents.value, /Declared in `schema\/app.cedarschema`/);
    assert.doesNotMatch(seen.contents.value, /vendored/);
  } finally {
    await client.shutdown();
    rmSync(workspace, { recursive: true, force: true });
  }
});

test('advertised triggers, and bad input answered without an error', async () => {
  const client = await Client.initialized();
  try {
    assert.deepEqual(client.initializeResult.capabilities.completionProvider, { triggerCharacters: ['.', '"'] });
    assert.ok(Array.isArray(await client.request('textDocument/completion', { textDocument: 7 })));
    assert.ok(Array.isArray(await complete(client, 'file:///nowhere.lirn', { line: 99, character: 99 })));
    assert.equal(await hover(client, 'file:///nowhere.lirn', { line: 0, character: 0 }), null);
    const uri = 'untitled:odd.lirn';
    await client.openAndWait(uri, 'import "');
    assert.deepEqual(await complete(client, uri, { line: 0, character: 8 }), []);
    assert.equal(await hover(client, uri, { line: 40, character: 3 }), null);
  } finally {
    await client.shutdown();
  }
});
