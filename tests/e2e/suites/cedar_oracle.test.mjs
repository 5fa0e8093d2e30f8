// The official Cedar parser as the oracle for our Cedar readers: every file of
// the Cedar corpus gets the same verdict (valid or invalid) from `lirn check`
// as from @cedar-policy/cedar-wasm. "Valid" for us means no error diagnostic
// from any reader (hand-written parser, policy or schema grammar); warnings
// (conversion refusals, schema checks) do not count.
//
// The corpus lives outside the repository; LIRN_CEDAR_CORPUS names it, else
// the nearest `shared/corpus/cedar` above this folder is used, else the suite
// is skipped. The CLI is `lirn` beside LIRN_LSP unless LIRN_CLI names it.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { existsSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { checkParseSchema, policySetTextToParts } from '@cedar-policy/cedar-wasm/nodejs';

// Files where our verdict differs from the official parser on purpose.
// Keep each with its reason; an entry that no longer differs fails the suite.
const EXCEPTIONS = new Map([]);

function findCorpus() {
  if (process.env.LIRN_CEDAR_CORPUS) return process.env.LIRN_CEDAR_CORPUS;
  let dir = dirname(fileURLToPath(import.meta.url));
  for (;;) {
    const candidate = join(dir, 'shared', 'corpus', 'cedar');
    if (existsSync(candidate)) return candidate;
    const parent = dirname(dir);
    if (parent === dir) return null;
    dir = parent;
  }
}

const corpus = findCorpus();
const cli = process.env.LIRN_CLI ?? (process.env.LIRN_LSP ? join(dirname(process.env.LIRN_LSP), 'lirn') : null);

// policySetTextToParts parses the whole text (static policies and templates
// alike) before splitting it, so its success is the parser's verdict.
export function officialAccepts(kind, text) {
  if (kind === 'schema') return checkParseSchema(text).type === 'success';
  return policySetTextToParts(text).type === 'success';
}

// Error lines of `lirn check` on one file; the CLI picks the reader by suffix.
export function ourErrors(path) {
  const run = spawnSync(cli, ['check', path], { encoding: 'utf8', env: { ...process.env, NO_COLOR: '1' } });
  if (run.error) throw run.error;
  const lines = run.stdout.split('\n').filter((line) => /: error: /.test(line));
  if (run.status !== 0 && lines.length === 0) throw new Error(`lirn check ${path}: exit ${run.status}\n${run.stderr}`);
  return lines;
}

function files(sub, suffix) {
  return readdirSync(join(corpus, sub))
    .filter((name) => name.endsWith(suffix))
    .sort()
    .map((name) => ({ name, path: resolve(corpus, sub, name), kind: sub === 'schemas' ? 'schema' : 'policy' }));
}

function disagreements(list) {
  const out = [];
  for (const file of list) {
    const official = officialAccepts(file.kind, readFileSync(file.path, 'utf8'));
    const errors = ourErrors(file.path);
    if (official !== (errors.length === 0)) {
      out.push({ name: file.name, official: official ? 'valid' : 'invalid', ours: errors.slice(0, 2) });
    }
  }
  return out;
}

const skip = !corpus ? 'no Cedar corpus found (set LIRN_CEDAR_CORPUS)' : !cli ? 'set LIRN_LSP or LIRN_CLI' : false;

for (const [sub, suffix] of [['policies', '.cedar'], ['schemas', '.cedarschema']]) {
  test(`every corpus file in ${sub}/ gets the official parser's verdict`, { skip }, () => {
    const list = files(sub, suffix);
    const found = disagreements(list);
    const unexpected = found.filter((d) => !EXCEPTIONS.has(d.name));
    const stale = [...EXCEPTIONS.keys()].filter(
      (name) => list.some((f) => f.name === name) && !found.some((d) => d.name === name),
    );
    console.log(`${sub}: ${list.length - found.length} of ${list.length} agree`);
    assert.deepStrictEqual(unexpected, [], 'disagreements with the official parser');
    assert.deepStrictEqual(stale, [], 'exceptions that no longer differ');
  });
}

// Of the policy files the official parser accepts and that hold no template,
// the share that converts to Lirn (no "Lirn import:" refusal from the check):
// at least 90 %; the refusals left are printed with their reasons.
test('most valid template-free corpus policies convert to Lirn', { skip }, () => {
  let eligible = 0;
  const refused = [];
  for (const file of files('policies', '.cedar')) {
    const text = readFileSync(file.path, 'utf8');
    const parts = policySetTextToParts(text);
    if (parts.type !== 'success' || parts.policy_templates.length > 0) continue;
    eligible++;
    const run = spawnSync(cli, ['check', file.path], { encoding: 'utf8', env: { ...process.env, NO_COLOR: '1' } });
    const refusal = run.stdout.split('\n').find((line) => line.includes('Lirn import:'));
    if (refusal) refused.push(`${file.name}: ${refusal.slice(refusal.indexOf('Lirn import:'))}`);
  }
  const share = (eligible - refused.length) / eligible;
  console.log(`conversion: ${eligible - refused.length} of ${eligible} (${(share * 100).toFixed(1)} %)`);
  for (const line of refused) console.log(`  ${line}`);
  assert.ok(share >= 0.9, `only ${(share * 100).toFixed(1)} % convert`);
});

// Small deterministic edits of valid corpus files: most make them invalid,
// some leave them valid, and both readers must still agree with the oracle.
// LIRN_ORACLE_MUTATIONS sets how many edits per file (default 3).
function mutations(text, count, seed) {
  let state = seed >>> 0 || 1;
  const next = (n) => {
    state ^= state << 13;
    state >>>= 0;
    state ^= state >>> 17;
    state ^= state << 5;
    state >>>= 0;
    return state % n;
  };
  const tokens = [';', ',', '(', ')', '{', '}', '[', ']', '"', '::', '.', 'is', 'has', 'in', '&&', '||', '@', '?', 'if'];
  const out = [];
  for (let i = 0; i < count && text.length > 0; i++) {
    const at = next(text.length);
    switch (next(3)) {
      case 0: out.push(text.slice(0, at) + text.slice(at + 1)); break;
      case 1: out.push(text.slice(0, at) + tokens[next(tokens.length)] + text.slice(at)); break;
      default: out.push(text.slice(0, at) + text.slice(at, at + 1) + text.slice(at)); break;
    }
  }
  return out;
}

// One deliberate exception, in one direction: a schema naming an undeclared
// type or action, which the official parser refuses while resolving names,
// gets a warning from us, so that an editor still works on a schema that
// refers to declarations it has not been given yet. Such mutations are
// counted apart; every other disagreement fails.
function deliberateSchemaException(text) {
  const result = checkParseSchema(text);
  return result.type !== 'success' &&
    result.errors.every((e) => /^(failed to resolve types?|undeclared actions?):/.test(e.message));
}

test('mutated corpus files get the official verdict too', { skip }, () => {
  const perFile = Number(process.env.LIRN_ORACLE_MUTATIONS ?? 3);
  const dir = mkdtempSync(join(tmpdir(), 'lirn-oracle-'));
  try {
    let total = 0;
    const found = [];
    let excepted = 0;
    for (const [sub, suffix] of [['policies', '.cedar'], ['schemas', '.cedarschema']]) {
      for (const [index, file] of files(sub, suffix).entries()) {
        const text = readFileSync(file.path, 'utf8');
        if (!officialAccepts(file.kind, text)) continue;
        for (const [k, mutated] of mutations(text, perFile, index * 7919 + 17).entries()) {
          const path = join(dir, `m${k}_${file.name}`);
          writeFileSync(path, mutated);
          total++;
          const official = officialAccepts(file.kind, mutated);
          const errors = ourErrors(path);
          if (official !== (errors.length === 0)) {
            if (file.kind === 'schema' && !official && deliberateSchemaException(mutated)) {
              excepted++;
              continue;
            }
            found.push({ name: `${file.name} #${k}`, official: official ? 'valid' : 'invalid', ours: errors.slice(0, 1) });
          }
        }
      }
    }
    console.log(`mutations: ${total - found.length - excepted} of ${total} agree, ${excepted} undeclared names in schemas (warnings)`);
    for (const d of found) console.log(`  ${d.name}: official ${d.official}; ours ${d.ours.join(' ') || 'no error'}`);
    assert.deepStrictEqual(found, [], 'mutated files where we disagree with the official parser');
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
});
