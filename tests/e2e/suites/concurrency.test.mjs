// Many documents changed and queried at once, as fast as the client can send:
// every request must be answered, the server must survive and stop cleanly,
// and each document must end on the diagnostics of its final text, whatever
// order the concurrent analyses finished in.
import { after, test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { Client } from '../support/client.mjs';

const examples = new URL('../../../examples/', import.meta.url);
const read = (name) => readFileSync(new URL(name, examples), 'utf8');
const bases = {
  lirn: read('documents.lirn'),
  broken: read('broken.lirn'),
  cedar: read('photos.cedar'),
  cedarschema: read('photos.cedarschema'),
};

const DOCUMENTS = 50;
const SECONDS = Number(process.env.LIRN_STORM_SECONDS ?? 20);
const WORKERS = 16; // requests in flight at once

// A small seeded generator, so a failing run can be replayed with LIRN_STORM_SEED.
const seed = Number(process.env.LIRN_STORM_SEED ?? Date.now() % 1e9);
function random(state = seed) {
  return () => {
    state = (Math.imul(state ^ (state >>> 15), 0x2c1b3c6d) + 0x6d2b79f5) >>> 0;
    state ^= state >>> 12;
    return (state >>> 0) / 2 ** 32;
  };
}
const rnd = random();
const pick = (list) => list[Math.floor(rnd() * list.length)];

function documents() {
  return Array.from({ length: DOCUMENTS }, (_, i) => {
    const [kind, suffix] = [
      ['cedar', 'cedar'], ['cedarschema', 'cedarschema'], ['broken', 'lirn'], ['lirn', 'policy'],
    ][i % 10] ?? ['lirn', 'lirn'];
    return { uri: `file:///storm/doc${i}.${suffix}`, kind, text: bases[kind] };
  });
}

// Edits a text as a person typing would: insert or delete near a random
// place, sometimes add a whole rule, sometimes go back to the base text.
function edit(doc) {
  const { text } = doc;
  const at = Math.floor(rnd() * (text.length + 1));
  const roll = rnd();
  if (roll < 0.45) return text.slice(0, at) + pick(['a', ' ', '"', ';', '\n', '(', 'é', '}', '1']) + text.slice(at);
  if (roll < 0.8) return text.slice(0, at) + text.slice(at + 1 + Math.floor(rnd() * 3));
  if (roll < 0.95 && doc.kind !== 'cedar' && doc.kind !== 'cedarschema') {
    return `${text}\nallow extra_${Math.floor(rnd() * 1000)} if principal.role == "x";\n`;
  }
  return bases[doc.kind];
}

function position(text) {
  const lines = text.split('\n');
  const line = Math.floor(rnd() * (lines.length + 1));
  return { line, character: Math.floor(rnd() * ((lines[line]?.length ?? 0) + 2)) };
}

const requests = {
  hover: (uri, text) => ['textDocument/hover', { textDocument: { uri }, position: position(text) }],
  tokens: (uri) => ['textDocument/semanticTokens/full', { textDocument: { uri } }],
  symbols: (uri) => ['textDocument/documentSymbol', { textDocument: { uri } }],
  formatting: (uri) => ['textDocument/formatting', { textDocument: { uri }, options: { tabSize: 4, insertSpaces: true } }],
  codeAction: (uri, text) => {
    const start = position(text);
    return ['textDocument/codeAction', { textDocument: { uri }, range: { start, end: start }, context: { diagnostics: [] } }];
  },
};

// Results must have the shape each method promises; anything else is a
// corrupted answer.
const shapeOk = {
  hover: (r) => r === null || typeof r.contents?.value === 'string',
  tokens: (r) => r === null || (Array.isArray(r.data) && r.data.length % 5 === 0),
  symbols: (r) => r === null || Array.isArray(r),
  formatting: (r) => r === null || Array.isArray(r),
  codeAction: (r) => r === null || Array.isArray(r),
};

// The last message of `method` for each URI, once the server has exited.
// The last message of `method` per document, without the editor's version
// (which differs between the storm and the fresh server by design).
function lastByUri(client, method) {
  const last = new Map();
  for (const n of client.notifications) {
    if (n.method !== method) continue;
    const { version, ...params } = n.params;
    last.set(n.params.uri, params);
  }
  return last;
}

test('interleaved edits and requests on 50 documents', { timeout: (SECONDS + 120) * 1000 }, async () => {
  const docs = documents();
  const client = await Client.initialized();
  const reference = new Set();
  // A failed assertion must not leave a server behind to keep this file's
  // process alive.
  after(() => [client, ...reference].forEach((c) => c.kill()));
  for (const doc of docs) client.open(doc.uri, doc.text);

  let sent = 0;
  let answered = 0;
  let changes = 0;
  const failures = [];
  const deadline = Date.now() + SECONDS * 1000;
  const worker = async () => {
    while (Date.now() < deadline) {
      const doc = pick(docs);
      if (rnd() < 0.4) {
        doc.text = edit(doc);
        client.change(doc.uri, doc.text, ++changes);
        continue;
      }
      const kind = pick(Object.keys(requests));
      const [method, params] = requests[kind](doc.uri, doc.text);
      sent += 1;
      try {
        const result = await client.request(method, params);
        if (!shapeOk[kind](result)) failures.push(`${method}: ${JSON.stringify(result).slice(0, 200)}`);
        answered += 1;
      } catch (error) {
        failures.push(`${method}: ${error.message}`);
      }
    }
  };
  await Promise.all(Array.from({ length: WORKERS }, worker));
  console.log(`storm seed ${seed}: ${sent} requests, ${changes} changes in ${SECONDS}s`);

  assert.deepStrictEqual(failures, []);
  assert.equal(answered, sent);
  assert.ok(sent > 0 && changes > 0);
  // Exit drops analyses still queued, so the server is left to finish the
  // last revisions before it is stopped.
  const uris = docs.map((doc) => doc.uri);
  await client.settled(uris);
  assert.equal(await client.shutdown(), 0);

  // The same final texts through a fresh server give the expected messages.
  const fresh = await Client.initialized();
  reference.add(fresh);
  for (const doc of docs) fresh.open(doc.uri, doc.text);
  await fresh.settled(uris);
  assert.equal(await fresh.shutdown(), 0);

  for (const method of ['textDocument/publishDiagnostics', 'lirn/testResults']) {
    const got = lastByUri(client, method);
    const want = lastByUri(fresh, method);
    for (const doc of docs) {
      assert.deepStrictEqual(got.get(doc.uri), want.get(doc.uri), `${method} for ${doc.uri} (seed ${seed})`);
    }
  }
  assert.ok(lastByUri(fresh, 'lirn/testResults').size > 0);
});
