// Drives lirn-lsp over the files of a folder (default: examples/) and prints
// what an editor would receive for each of them.
import { readdirSync, readFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { pathToFileURL } from 'node:url';
import { Client } from './support/client.mjs';

const folder = resolve(process.argv[2] ?? 'examples');
const tokenTypes = ['keyword', 'function', 'variable', 'property', 'operator', 'string', 'number', 'comment'];
const symbolKinds = { 2: 'module', 3: 'namespace', 5: 'class', 6: 'method', 11: 'interface', 12: 'function', 14: 'constant', 23: 'struct', 24: 'event', 26: 'type' };
const severities = { 1: 'error', 2: 'warning', 3: 'info', 4: 'hint' };

const heading = (text) => console.log(`\n=== ${text} ${'='.repeat(Math.max(0, 70 - text.length))}`);
const at = (range) => `${range.start.line + 1}:${range.start.character + 1}-${range.end.line + 1}:${range.end.character + 1}`;
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// A request the server may not offer yet prints a note instead of failing.
async function ask(client, method, params) {
  try {
    return { value: await client.request(method, params) };
  } catch (error) {
    return { error: `${error.code ?? ''} ${error.message}`.trim() };
  }
}

function printDiagnostics(label, list) {
  console.log(`  ${label}: ${list.length === 0 ? 'none' : ''}`);
  for (const d of list) console.log(`    ${at(d.range)} ${severities[d.severity] ?? d.severity} [${d.source}${d.code ? ' ' + d.code : ''}] ${d.message}`);
}

function printSymbols(symbols, indent = '    ') {
  for (const s of symbols) {
    console.log(`${indent}${symbolKinds[s.kind] ?? s.kind} ${s.name}${s.detail ? ` (${s.detail})` : ''} at ${at(s.range)}`);
    if (s.children) printSymbols(s.children, indent + '  ');
  }
}

function printTokens(text, data) {
  const lines = text.split('\n');
  let line = 0;
  let start = 0;
  const shown = [];
  for (let i = 0; i < data.length; i += 5) {
    line += data[i];
    start = data[i] === 0 ? start + data[i + 1] : data[i + 1];
    const source = [...(lines[line] ?? '')].slice(start).join('');
    shown.push(`${tokenTypes[data[i + 3]]}:${JSON.stringify(Buffer.from(source).subarray(0, data[i + 2]).toString())}`);
  }
  console.log(`  semantic tokens (${shown.length}): ${shown.slice(0, 12).join(' ')}${shown.length > 12 ? ' ...' : ''}`);
}

const client = await Client.initialized();
heading('initialize');
console.log(`  server: ${client.initializeResult.serverInfo.name} ${client.initializeResult.serverInfo.version}`);
console.log(`  capabilities: ${Object.keys(client.initializeResult.capabilities).join(', ')}`);
for (const log of client.received('window/logMessage')) console.log(`  log: ${log.message}`);

for (const name of readdirSync(folder).sort()) {
  if (!/\.(lirn|cedar|cedarschema)$/.test(name)) continue;
  const uri = pathToFileURL(join(folder, name)).href;
  const text = readFileSync(join(folder, name), 'utf8');
  heading(name);
  const since = client.notifications.length;
  client.open(uri, text);
  await client.waitFor('textDocument/publishDiagnostics', { predicate: (p) => p.uri === uri, since });
  await sleep(300); // the test stage of .lirn files follows the first publish
  const mine = client.notifications.slice(since).filter((n) => n.params?.uri === uri);
  let publishes = 0;
  for (const n of mine) {
    if (n.method === 'textDocument/publishDiagnostics') printDiagnostics(publishes++ === 0 ? 'diagnostics' : 'diagnostics with coverage', n.params.diagnostics);
    if (n.method === 'lirn/testResults') {
      console.log(`  test results: ${n.params.tests.length} tests`);
      for (const t of n.params.tests) console.log(`    ${t.passed ? 'PASS' : 'FAIL'} ${t.name} (line ${t.line + 1})${t.message ? ': ' + t.message : ''}`);
      for (const c of n.params.coverage) console.log(`    coverage ${c.name}: ${c.status}`);
    }
  }

  const word = /\b(allow|deny|permit|forbid|principal)\b/.exec(text);
  if (word) {
    const before = text.slice(0, word.index);
    const line = before.split('\n').length - 1;
    const character = [...before.slice(before.lastIndexOf('\n') + 1)].length;
    const hover = await ask(client, 'textDocument/hover', { textDocument: { uri }, position: { line, character } });
    console.log(`  hover on "${word[1]}" at ${line + 1}:${character + 1}: ${hover.error ?? hover.value?.contents.value ?? 'none'}`);
  }

  // A rule's name and a field: what the schema and the tests say about them;
  // and what completion offers right after the field's dot.
  const positionAt = (offset) => {
    const before = text.slice(0, offset);
    return { line: before.split('\n').length - 1, character: [...before.slice(before.lastIndexOf('\n') + 1)].length };
  };
  const rule = /\b(?:allow|deny) (\w+) if/.exec(text);
  const field = /\b(?:principal|resource)\.(\w+)/.exec(text.slice(rule?.index ?? 0));
  if (name.endsWith('.lirn') && rule && field) {
    const ruleHover = await ask(client, 'textDocument/hover', { textDocument: { uri }, position: positionAt(rule.index + rule[0].indexOf(rule[1])) });
    console.log(`  hover on rule "${rule[1]}": ${ruleHover.error ?? ruleHover.value?.contents.value.split('\n').join('\n    ') ?? 'none'}`);
    const dot = rule.index + field.index + field[0].indexOf('.') + 1;
    const fieldHover = await ask(client, 'textDocument/hover', { textDocument: { uri }, position: positionAt(dot) });
    console.log(`  hover on field "${field[1]}": ${fieldHover.error ?? fieldHover.value?.contents.value.split('\n').join(' ') ?? 'none'}`);
    const items = await ask(client, 'textDocument/completion', { textDocument: { uri }, position: positionAt(dot) });
    console.log(`  completion after "${field[0].split('.')[0]}.": ${items.error ?? items.value.map((i) => `${i.label} (${i.detail})`).join(', ')}`);
  }

  const tokens = await ask(client, 'textDocument/semanticTokens/full', { textDocument: { uri } });
  if (tokens.error) console.log(`  semantic tokens: ${tokens.error}`);
  else if (!tokens.value) console.log('  semantic tokens: none for this kind of file');
  else printTokens(text, tokens.value.data);

  const symbols = await ask(client, 'textDocument/documentSymbol', { textDocument: { uri } });
  console.log(`  outline:${symbols.error ? ' ' + symbols.error : symbols.value?.length ? '' : ' empty'}`);
  if (symbols.value) printSymbols(symbols.value);

  const diagnostics = client.received('textDocument/publishDiagnostics', uri).at(-1)?.diagnostics ?? [];
  const actions = await ask(client, 'textDocument/codeAction', {
    textDocument: { uri },
    range: { start: { line: 0, character: 0 }, end: { line: 0, character: 0 } },
    context: { diagnostics },
  });
  console.log(`  code actions: ${actions.error ?? ((actions.value ?? []).map((a) => `"${a.title}" (${a.kind})`).join(', ') || 'none')}`);

  const formatting = await ask(client, 'textDocument/formatting', { textDocument: { uri }, options: { tabSize: 4, insertSpaces: true } });
  console.log(`  formatting: ${formatting.error ?? (formatting.value ? `${formatting.value.length} edit(s)` : 'already formatted or not formattable')}`);

  const lenses = await ask(client, 'textDocument/codeLens', { textDocument: { uri } });
  console.log(`  code lenses:${lenses.error ? ' ' + lenses.error : lenses.value?.length ? '' : ' none'}`);
  for (const l of lenses.value ?? []) console.log(`    ${at(l.range)} ${l.command.title} [${l.command.command}]`);
  const folds = await ask(client, 'textDocument/foldingRange', { textDocument: { uri } });
  console.log(`  folding ranges: ${folds.error ?? (folds.value ?? []).map((f) => `${f.startLine + 1}-${f.endLine + 1}${f.kind ? ' ' + f.kind : ''}`).join(', ')}`);
}

heading('navigation');
const workspace = await ask(client, 'workspace/symbol', { query: '' });
console.log(`  workspace symbols: ${workspace.error ?? workspace.value.map((s) => s.name).join(', ')}`);
const fileOf = (uri) => decodeURIComponent(uri.slice(uri.lastIndexOf('/') + 1));
for (const name of readdirSync(folder).sort()) {
  const text = name.endsWith('.lirn') ? readFileSync(join(folder, name), 'utf8') : '';
  const guard = /\b(?:principal|actor|resource) is (\w+)/.exec(text);
  if (!guard) continue;
  const before = text.slice(0, guard.index + guard[0].length - guard[1].length);
  const position = { line: before.split('\n').length - 1, character: before.length - before.lastIndexOf('\n') - 1 };
  const params = { textDocument: { uri: pathToFileURL(join(folder, name)).href }, position };
  const references = await ask(client, 'textDocument/references', { ...params, context: { includeDeclaration: true } });
  console.log(`  ${name}: references of ${guard[1]}: ${references.error ?? references.value.map((l) => `${fileOf(l.uri)} ${at(l.range)}`).join(', ')}`);
  const rename = await ask(client, 'textDocument/rename', { ...params, newName: `${guard[1]}Renamed` });
  const edits = Object.entries(rename.value?.changes ?? {}).map(([uri, list]) => `${list.length} in ${fileOf(uri)}`);
  console.log(`    rename to ${guard[1]}Renamed: ${rename.error ?? edits.join(', ')}`);
  const refused = await ask(client, 'textDocument/rename', { ...params, newName: 'allow' });
  console.log(`    rename to allow: ${refused.error ?? (refused.value ? 'accepted' : 'nothing to rename')}`);
}

heading('shutdown');
console.log(`  exit code: ${await client.shutdown()}`);
client.kill();
