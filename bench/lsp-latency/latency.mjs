// LSP latency benchmark: replays a typing session through a real LSP client
// against the built server and reports what an editor user would feel.
//
//   LIRN_LSP=build-bench/bin/lirn-lsp LIRN_BARE_PARSE=build-bench/bin/lirn_bare_parse \
//     node bench/lsp-latency/latency.mjs          (or: make bench-lsp)
//
// Two documents, both kept open: a 500-line file and a 1 MB file of 5 000
// rules and 500 tests. Into each, one didChange per keystroke (the whole
// text, as the server asks for): first a new rule typed in the middle (the
// text is broken until the rule is complete), then a string literal edited
// in place (the text stays valid). After each keystroke the next one waits
// until the keystroke's last message has arrived, so every figure is the
// latency of one change on an otherwise idle server. Every few keystrokes,
// hover, semantic tokens, document symbols and formatting are timed too.
//
// Reported: keystroke -> first publishDiagnostics (the pipeline without the
// test stage) and -> final message (after the inline tests), p50 and p95;
// request latencies; the server's peak resident memory; the bare tree-sitter
// parse of the same texts and the ratio of the first stage to it; and the
// median time from process start to the answer to `initialize`.
import { execFileSync, spawn } from 'node:child_process';
import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { performance } from 'node:perf_hooks';
import { Client, frame, serverPath } from '../../tests/e2e/support/client.mjs';
import { generateLirn } from './generate.mjs';

const KEYSTROKE_EVERY_REQUESTS = 4;
const goals = { smallP95: 5, bigP95: 300, stageRatio: 4, rssFactor: 20, rssBaseMb: 30, startupMs: 20 };

const percentile = (values, p) => {
  if (values.length === 0) return NaN;
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.ceil((p / 100) * sorted.length) - 1)];
};
const fmt = (ms) => (Number.isNaN(ms) ? '-' : ms < 10 ? ms.toFixed(2) : ms.toFixed(1));
const summary = (values) => `p50 ${fmt(percentile(values, 50))} ms, p95 ${fmt(percentile(values, 95))} ms (n=${values.length})`;

// Waits for the messages one change produces for a ".lirn" URI: the first
// publishDiagnostics, then lirn/testResults, then (unless the text does not
// compile) a second publishDiagnostics. Resolves with the arrival times.
async function changeSettled(client, uri, since, timeout) {
  const forUri = { predicate: (p) => p.uri === uri, since, timeout };
  await client.waitFor('textDocument/publishDiagnostics', forUri);
  const first = performance.now();
  await client.waitFor('lirn/testResults', forUri);
  let last = performance.now();
  // The second list follows the results at once when there is one; a short
  // grace period tells whether it comes (it is not sent for texts that do not
  // compile).
  try {
    await client.waitFor('textDocument/publishDiagnostics', { ...forUri, count: 2, timeout: 100 });
    last = performance.now();
  } catch {
    // No second list for this text.
  }
  return { first, last };
}

function positionOf(text, needle) {
  const at = text.indexOf(needle);
  const before = text.slice(0, at).split('\n');
  return { offset: at, line: before.length - 1, character: before[before.length - 1].length };
}

async function typeInto(client, doc, { timeout }) {
  const result = { first: [], final: [], requests: { hover: [], semanticTokens: [], documentSymbol: [], formatting: [] } };
  const uri = doc.uri;
  let text = doc.text;
  let keystrokes = 0;
  let version = 1;

  const keystroke = async (next) => {
    text = next;
    const since = client.notifications.length;
    const start = performance.now();
    client.change(uri, text, ++version);
    const { first, last } = await changeSettled(client, uri, since, timeout);
    result.first.push(first - start);
    result.final.push(last - start);
    keystrokes += 1;
    if (keystrokes % KEYSTROKE_EVERY_REQUESTS === 0) await timeRequests(client, uri, text, result.requests, timeout);
  };

  // A new rule typed into the middle of the file, one character at a time.
  const anchor = positionOf(text, '\nallow ');
  const typed = 'allow typed_rule if principal.age >= 21 and resource.level < 3;\n';
  const head = text.slice(0, anchor.offset + 1);
  const tail = text.slice(anchor.offset + 1);
  for (let i = 1; i <= typed.length; i += 1) await keystroke(head + typed.slice(0, i) + tail);

  // A string literal edited in place: each text stays valid.
  const literal = text.indexOf('"engineering"') + 1;
  for (const ch of 'platform') {
    const at = text.indexOf('"', literal);
    await keystroke(text.slice(0, at) + ch + text.slice(at));
  }
  doc.text = text;
  return result;
}

async function timeRequests(client, uri, text, into, timeout) {
  const at = positionOf(text, '\nallow ');
  const position = { line: at.line + 1, character: 2 };
  const requests = {
    hover: ['textDocument/hover', { textDocument: { uri }, position }],
    semanticTokens: ['textDocument/semanticTokens/full', { textDocument: { uri } }],
    documentSymbol: ['textDocument/documentSymbol', { textDocument: { uri } }],
    formatting: ['textDocument/formatting', { textDocument: { uri }, options: { tabSize: 4, insertSpaces: true } }],
  };
  for (const [name, [method, params]] of Object.entries(requests)) {
    const start = performance.now();
    const answer = await Promise.race([
      client.request(method, params),
      new Promise((_, reject) => setTimeout(() => reject(new Error(`${method} timed out`)), timeout)),
    ]);
    into[name].push(performance.now() - start);
    if (answer === undefined) throw new Error(`${method}: no answer`);
  }
}

function peakRssMb(pid) {
  const status = readFileSync(`/proc/${pid}/status`, 'utf8');
  const kb = Number(/VmHWM:\s+(\d+)/.exec(status)?.[1]);
  return kb / 1024;
}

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
  return output.trim().split('\n').map((line) => Number(line.split(' ').pop()));
}

// Median time from spawning the process to the answer to `initialize`.
async function startupMs(runs = 21) {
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
  const docs = [
    { name: 'small', uri: 'file:///bench/small.lirn', text: generateLirn({ rules: 85, tests: 9 }), timeout: 5000 },
    {
      name: 'big',
      uri: 'file:///bench/big.lirn',
      text: generateLirn({ rules: 5000, tests: 500, minBytes: 1 << 20 }),
      timeout: 60000,
    },
  ];
  const client = await Client.initialized();
  const pid = client.server.child.pid;
  const report = { docs: {} };
  for (const doc of docs) {
    const since = client.notifications.length;
    client.open(doc.uri, doc.text);
    await changeSettled(client, doc.uri, since, doc.timeout);
    const lines = doc.text.split('\n').length;
    console.log(`${doc.name}: ${lines} lines, ${(doc.text.length / 1024).toFixed(0)} KiB`);
    const result = await typeInto(client, doc, doc);
    report.docs[doc.name] = result;
    console.log(`  keystroke -> first publishDiagnostics: ${summary(result.first)}`);
    console.log(`  keystroke -> final message:            ${summary(result.final)}`);
    for (const [name, values] of Object.entries(result.requests)) console.log(`  ${name.padEnd(15)} ${summary(values)}`);
  }
  const rss = peakRssMb(pid);
  const openMb = docs.reduce((sum, d) => sum + Buffer.byteLength(d.text), 0) / (1024 * 1024);
  const rssGoal = goals.rssFactor * openMb + goals.rssBaseMb;
  console.log(`peak RSS: ${rss.toFixed(1)} MB (goal < ${rssGoal.toFixed(1)} MB for ${openMb.toFixed(2)} MB open)`);
  await client.shutdown();

  const bare = bareParseMs(docs.map((d) => d.text));
  if (bare) {
    docs.forEach((doc, i) => {
      const first = percentile(report.docs[doc.name].first, 50);
      console.log(`${doc.name}: bare tree-sitter parse ${fmt(bare[i])} ms; first stage p50 / bare = ` +
        `${(first / bare[i]).toFixed(1)}x (goal <= ${goals.stageRatio}x)`);
    });
  } else {
    console.log('bare parse: set LIRN_BARE_PARSE to the lirn_bare_parse binary to compare');
  }

  const startup = await startupMs();
  console.log(`start-up to initialize answered: median ${fmt(startup)} ms (goal < ${goals.startupMs} ms)`);

  const verdict = [
    ['small keystroke p95', percentile(report.docs.small.final, 95) < goals.smallP95],
    ['big keystroke p95', percentile(report.docs.big.final, 95) < goals.bigP95],
    ['peak RSS', rss < rssGoal],
    ['start-up', startup < goals.startupMs],
  ];
  for (const [name, ok] of verdict) console.log(`${ok ? 'meets' : 'MISSES'} goal: ${name}`);
}

await main();
