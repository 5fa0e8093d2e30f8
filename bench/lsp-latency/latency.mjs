// LSP latency benchmark: replays a typing session through a real LSP client
// against the built server and reports what an editor user would feel.
//
//   LIRN_LSP=build-bench/bin/lirn-lsp LIRN_BARE_PARSE=build-bench/bin/lirn_bare_parse \
//     node bench/lsp-latency/latency.mjs          (or: make bench-lsp)
//
// Three generated files (rules / tests: 40 / 10, 2000 / 200, 6000 / 200),
// each in a session of its own: open, then 30 keystrokes sent as range edits
// (incremental sync), each waited for until the publish of its revision has
// arrived, so every figure is the latency of one change on an otherwise idle
// server. After every keystroke the requests an editor makes on an
// analysed revision are timed: documentSymbol, formatting, semanticTokens
// (the change since the last colouring, as editors ask while typing, and the
// whole colouring), hover (a keyword, a rule's name, a field), definition,
// completion after `principal.`, references and rename; the server's own
// time for each method is printed beside (it runs with --log=debug), and
// for answers of megabytes the time the client's JSON.parse of them takes on
// its own. Then the session's peak resident memory.
//
// Set LIRN_GEN_LIRN to a generator script (`python3 SCRIPT RULES TESTS`
// prints a file) to benchmark its files instead of generate.mjs's.
//
// The bare tree-sitter parse of the same texts (full, and incremental after
// a one-character edit) is measured in the same run, and the ratios printed.
import { execFileSync, spawn } from 'node:child_process';
import { mkdirSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { performance } from 'node:perf_hooks';
import { Client, frame, peakRssMb, serverPath } from '../../tests/e2e/support/client.mjs';
import { generateLirn } from './generate.mjs';

// LIRN_LATENCY_KEYSTROKES and LIRN_LATENCY_REQUESTS=0 (keystrokes only)
// shape a session for a profiler.
const KEYSTROKES = Number(process.env.LIRN_LATENCY_KEYSTROKES ?? 30);
const REQUESTS_EVERY = process.env.LIRN_LATENCY_REQUESTS === '0' ? 0 : 1;
// LIRN_LATENCY_SAMPLES=1 also prints every sample in order, client and
// server side, to tell a slow request from a slow transport.
const SAMPLES = process.env.LIRN_LATENCY_SAMPLES === '1';
const ALL_SIZES = [
  { rules: 40, tests: 10, goalP95: 1.5 },
  { rules: 2000, tests: 200, goalP95: 12 },
  { rules: 6000, tests: 200, goalP95: 25, goalRatio: 4, goalRequestP95: 10, goalRssMb: 60 },
];
// LIRN_LATENCY_RULES=2000,6000 runs only the sizes with those rule counts.
const only = process.env.LIRN_LATENCY_RULES?.split(',').map(Number);
const SIZES = only ? ALL_SIZES.filter((size) => only.includes(size.rules)) : ALL_SIZES;

const percentile = (values, p) => {
  if (values.length === 0) return NaN;
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.ceil((p / 100) * sorted.length) - 1)];
};
const fmt = (ms) => (Number.isNaN(ms) ? '-' : ms < 10 ? ms.toFixed(2) : ms.toFixed(1));
const summary = (values) => `p50 ${fmt(percentile(values, 50))} ms, p95 ${fmt(percentile(values, 95))} ms (n=${values.length})`;

function generate({ rules, tests }) {
  const script = process.env.LIRN_GEN_LIRN;
  if (!script) return generateLirn({ rules, tests });
  return execFileSync('python3', [script, String(rules), String(tests)], { encoding: 'utf8', maxBuffer: 1 << 28 });
}

function positionOf(text, offset) {
  const before = text.slice(0, offset).split('\n');
  return { line: before.length - 1, character: before[before.length - 1].length };
}

// Resolves when the publish of `version` has arrived (one per revision),
// then lets the test results that follow it arrive too.
async function revisionPublished(client, uri, version, since, timeout) {
  await client.waitFor('textDocument/publishDiagnostics', {
    predicate: (p) => p.uri === uri && p.version === version, since, timeout,
  });
  const published = performance.now();
  await client.waitFor('lirn/testResults', { predicate: (p) => p.uri === uri, since, timeout: 2000 }).catch(() => {});
  return published;
}

async function timed(client, method, params, timeout) {
  const start = performance.now();
  const answer = await Promise.race([
    client.request(method, params),
    new Promise((_, reject) => setTimeout(() => reject(new Error(`${method} timed out`)), timeout)),
  ]);
  if (answer === undefined) throw new Error(`${method}: no answer`);
  return { ms: performance.now() - start, answer };
}

// `colouring` carries the result id of the last colouring received, as an
// editor keeps it: after an edit it asks for the change to that colouring
// (semanticTokens/full/delta), which is what typing costs; the whole
// colouring (semanticTokens/full) is what opening a file costs.
async function timeRequests(client, uri, text, into, decodes, timeout, colouring) {
  const header = text.indexOf('\nallow ') + 1;
  const name = positionOf(text, header + 'allow '.length + 1);
  const guard = positionOf(text, text.indexOf('principal is User', header) + 'principal is '.length + 1);
  // A field after `principal.` in a guarded rule of the second half.
  const field = text.indexOf('principal.', Math.floor(text.length / 2)) + 'principal.'.length;
  const requests = {
    documentSymbol: ['textDocument/documentSymbol', { textDocument: { uri } }],
    formatting: ['textDocument/formatting', { textDocument: { uri }, options: { tabSize: 4, insertSpaces: true } }],
    semanticTokens: ['textDocument/semanticTokens/full', { textDocument: { uri } }],
    hover: ['textDocument/hover', { textDocument: { uri }, position: positionOf(text, header + 1) }],
    definition: ['textDocument/definition', { textDocument: { uri }, position: name }],
    completion: ['textDocument/completion', { textDocument: { uri }, position: positionOf(text, field) }],
    'hover rule': ['textDocument/hover', { textDocument: { uri }, position: name }],
    'hover field': ['textDocument/hover', { textDocument: { uri }, position: positionOf(text, field + 1) }],
    // The type of the first rule's guard: written in every rule of its section.
    references: ['textDocument/references', { textDocument: { uri }, position: guard, context: { includeDeclaration: true } }],
    rename: ['textDocument/rename', { textDocument: { uri }, position: guard, newName: 'Renamed' }],
  };
  for (const [key, [method, params]] of Object.entries(requests)) {
    if (key === 'semanticTokens' && colouring.resultId) {
      const delta = await timed(client, 'textDocument/semanticTokens/full/delta',
        { textDocument: { uri }, previousResultId: colouring.resultId }, timeout);
      (into['semanticTokens delta'] ??= []).push(delta.ms);
    }
    const { ms, answer } = await timed(client, method, params, timeout);
    if (key === 'semanticTokens') colouring.resultId = answer.resultId;
    (into[key] ??= []).push(ms);
    (decodes[key] ??= []).push(decodeMs(answer));
  }
}

// What the client's reading of an answer of that size costs on its own:
// JSON.parse of its text, timed here as the client library does it. For a
// large outline or colouring (megabytes) it is a floor under the client's
// figure that no server can lower.
function decodeMs(answer) {
  const body = JSON.stringify(answer);
  const start = performance.now();
  JSON.parse(body);
  return performance.now() - start;
}

// The server's own time per request method (its --log=debug lines), beside
// the client's: the difference is the transport and the client reading the
// answer, which for a large outline or colouring is most of it.
function serverTimes(log) {
  const out = {};
  for (const match of log.matchAll(/request (\S+) id \d+ took ([\d.]+) ms/g)) {
    (out[match[1]] ??= []).push(Number(match[2]));
  }
  return out;
}

// One session on one file: open, KEYSTROKES single-character range edits
// typing a new rule into the middle, requests in between.
async function session(size) {
  const text0 = generate(size);
  const uri = `file:///bench/gen_${size.rules}_${size.tests}.lirn`;
  const timeout = 120000;
  const client = await Client.initialized(['--log=debug']);
  const result = { bytes: Buffer.byteLength(text0), keystrokes: [], requests: {}, decodes: {} };
  const colouring = {};
  try {
    let since = client.notifications.length;
    client.notify('textDocument/didOpen', { textDocument: { uri, languageId: 'lirn', version: 1, text: text0 } });
    await revisionPublished(client, uri, 1, since, timeout);
    let text = text0;
    const insertAt = text.indexOf('\nallow ', Math.floor(text.length / 2)) + 1;
    const typed = 'allow typed_rule if principal.age >= 21 and x;\n';
    for (let i = 0; i < KEYSTROKES; i += 1) {
      const version = i + 2;
      const offset = insertAt + i;
      const ch = typed[i % typed.length];
      const at = positionOf(text, offset);  // ASCII: UTF-16 columns equal bytes
      // An editor replaces a document's diagnostics with each publish; the
      // test client keeps every message, which on the large files grows its
      // heap by megabytes a keystroke and puts its garbage collector's
      // pauses into the figures. Nothing waits on the old ones.
      client.notifications.length = 0;
      since = 0;
      const start = performance.now();
      client.notify('textDocument/didChange', {
        textDocument: { uri, version }, contentChanges: [{ range: { start: at, end: at }, text: ch }],
      });
      text = text.slice(0, offset) + ch + text.slice(offset);
      result.keystrokes.push((await revisionPublished(client, uri, version, since, timeout)) - start);
      if (REQUESTS_EVERY > 0 && i % REQUESTS_EVERY === 0) {
        await timeRequests(client, uri, text, result.requests, result.decodes, timeout, colouring);
      }
    }
    result.rssMb = peakRssMb(client.server.child.pid);
    await client.shutdown();
    result.serverTimes = serverTimes(client.server.stderr());
  } finally {
    client.kill();
  }
  result.text = text0;
  return result;
}

// The bare tree-sitter parse of each text: [full ms, incremental ms].
function bareParseMs(texts) {
  const tool = process.env.LIRN_BARE_PARSE;
  if (!tool) return null;
  const dir = join(tmpdir(), `lirn-latency-${process.pid}`);
  mkdirSync(dir, { recursive: true });
  const files = texts.map((text, i) => {
    const file = join(dir, `text${i}.lirn`);
    writeFileSync(file, text);
    return file;
  });
  const output = execFileSync(tool, files, { encoding: 'utf8' });
  return output.trim().split('\n').map((line) => line.split(' ').slice(-2).map(Number));
}

// Median time from spawning the process to the answer to `initialize`.
async function startupMs(runs = 11) {
  const times = [];
  const init = frame(JSON.stringify({ jsonrpc: '2.0', id: 1, method: 'initialize', params: { capabilities: {} } }));
  for (let i = 0; i < runs; i += 1) {
    times.push(
      await new Promise((resolve, reject) => {
        const start = performance.now();
        const child = spawn(serverPath(), [], { stdio: ['pipe', 'pipe', 'ignore'] });
        let output = '';
        child.on('error', reject);
        child.stdout.on('data', (chunk) => {
          output += chunk;
          if (output.includes('"id":1')) {
            const took = performance.now() - start;
            child.stdin.end();
            child.on('close', () => resolve(took));
          }
        });
        child.stdin.write(init);
      }),
    );
  }
  return percentile(times, 50);
}

async function main() {
  const verdicts = [];
  const results = [];
  for (const size of SIZES) {
    const result = await session(size);
    results.push(result);
    const p95 = percentile(result.keystrokes, 95);
    console.log(`${size.rules} rules / ${size.tests} tests (${(result.bytes / 1024).toFixed(0)} KiB):`);
    console.log(`  keystroke -> publish of its revision: ${summary(result.keystrokes)} (goal p95 <= ${size.goalP95} ms)`);
    verdicts.push([`${size.rules}/${size.tests} keystroke p95`, p95 <= size.goalP95]);
    for (const [name, values] of Object.entries(result.requests)) {
      const decode = result.decodes[name];
      const floor = decode && percentile(decode, 50) >= 1 ? `; the client's JSON.parse of it alone: ${summary(decode)}` : '';
      console.log(`  ${name.padEnd(15)} ${summary(values)}${floor}`);
      if (size.goalRequestP95) verdicts.push([`${size.rules}/${size.tests} ${name} p95`, percentile(values, 95) <= size.goalRequestP95]);
    }
    const served = Object.entries(result.serverTimes).filter(([method]) => !/initialize|shutdown/.test(method));
    if (served.length > 0) console.log('  in the server (from starting on the request to writing its answer):');
    for (const [method, values] of served) console.log(`    ${method.padEnd(40)} ${summary(values)}`);
    if (SAMPLES) {
      for (const [name, values] of Object.entries(result.requests)) console.log(`  ${name}: ${values.map(fmt).join(' ')}`);
      for (const [method, values] of served) console.log(`  ${method}: ${values.map(fmt).join(' ')}`);
    }
    // The bound every size must keep: 20 times the text plus 30 MiB (the
    // figures here are MiB, as VmHWM / 1024).
    const bound = (20 * result.bytes) / 2 ** 20 + 30;
    console.log(`  peak RSS of the session: ${result.rssMb.toFixed(1)} MB (bound ${bound.toFixed(1)} MB)`);
    if (size.goalRssMb) verdicts.push([`${size.rules}/${size.tests} peak RSS`, result.rssMb <= size.goalRssMb]);
    verdicts.push([`${size.rules}/${size.tests} peak RSS within 20x the text + 30 MiB`, result.rssMb <= bound]);
  }

  const bare = bareParseMs(results.map((r) => r.text));
  if (bare) {
    SIZES.forEach((size, i) => {
      const [full, incremental] = bare[i];
      const p50 = percentile(results[i].keystrokes, 50);
      const p95 = percentile(results[i].keystrokes, 95);
      console.log(`${size.rules}/${size.tests}: bare tree-sitter parse full ${fmt(full)} ms, incremental ${fmt(incremental)} ms; ` +
        `keystroke p50 / incremental = ${(p50 / incremental).toFixed(1)}x, p95 / incremental = ${(p95 / incremental).toFixed(1)}x`);
      if (size.goalRatio) verdicts.push([`${size.rules}/${size.tests} keystroke p95 / incremental parse`, p95 / incremental <= size.goalRatio]);
    });
  } else {
    console.log('bare parse: set LIRN_BARE_PARSE to the lirn_bare_parse binary to compare');
  }

  console.log(`start-up to initialize answered: median ${fmt(await startupMs())} ms`);
  for (const [name, ok] of verdicts) console.log(`${ok ? 'meets' : 'MISSES'} goal: ${name}`);
}

await main();
