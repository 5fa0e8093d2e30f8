#!/usr/bin/env node
// Checks a grammar's tree-sitter queries: every file in queries/ must compile
// against the grammar (a renamed or removed node fails here), and the
// highlight assertions in test/highlight/* must hold.
//
// The assertions use the tree-sitter CLI's format: in a `//` comment line,
// each `^` names the column above it on the nearest line that is not an
// assertion, `<-` the column where the comment starts, and the word after it
// the expected capture (`!name` for one that must not be there). The CLI's
// own `test` runs these files too, but it finds assertions only in visible
// comment nodes, and our grammars keep comments hidden; so this script reads
// them from the text and asks the CLI for the captures.
//
// Usage: check-highlights.mjs TREE_SITTER_CLI GRAMMAR_DIR
import { execFileSync } from 'node:child_process';
import { existsSync, mkdtempSync, readdirSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

const [cli, grammarDir] = process.argv.slice(2);
const name = grammarDir.replace(/\/$/, '').split('/').pop();
// The parser is built afresh into a private folder: the CLI's shared cache
// may hold an older build, or be rewritten by another run meanwhile.
let library = null;

function buildParser() {
  const dir = mkdtempSync(join(tmpdir(), `highlights-${name}-`));
  process.on('exit', () => rmSync(dir, { recursive: true, force: true }));
  library = join(dir, `${name}.so`);
  execFileSync(cli, ['build', '-o', library, '.'], { cwd: grammarDir, stdio: ['ignore', 'ignore', 'inherit'] });
}

function query(queryFile, files) {
  const args = ['query', '--lib-path', library, '--lang-name', name, '--captures', queryFile, ...files];
  return execFileSync(cli, args, {
    cwd: grammarDir,
    encoding: 'utf8',
    stdio: ['ignore', 'pipe', 'pipe'],
    env: { ...process.env, RUST_BACKTRACE: '0' },
  });
}

// Capture lines of `tree-sitter query --captures`, grouped by file.
export function parseCaptures(output) {
  const byFile = new Map();
  let current = null;
  const captureLine = /^\s+pattern:\s*(\d+), capture: \d+ - ([\w.]+), start: \((\d+), (\d+)\), end: \((\d+), (\d+)\)/;
  for (const line of output.split('\n')) {
    const m = captureLine.exec(line);
    if (m) {
      const [, pattern, capture, sr, sc, er, ec] = m;
      byFile.get(current).push({
        pattern: Number(pattern),
        capture,
        start: [Number(sr), Number(sc)],
        end: [Number(er), Number(ec)],
      });
    } else if (line.trim() && !/^\s/.test(line)) {
      current = line.trim();
      if (!byFile.has(current)) byFile.set(current, []);
    }
  }
  return byFile;
}

const before = (a, b) => a[0] < b[0] || (a[0] === b[0] && a[1] < b[1]);
const notAfter = (a, b) => !before(b, a);

// The capture a highlighter shows at a position: the innermost node holding
// it, and for one node the first pattern.
export function captureAt(captures, row, column) {
  const pos = [row, column];
  let best = null;
  for (const c of captures) {
    if (!(notAfter(c.start, pos) && before(pos, c.end))) continue;
    if (c.capture.startsWith('_') || c.capture.startsWith('local.')) continue;
    const inner = best === null || before(best.start, c.start) || before(c.end, best.end) ||
      (!before(c.start, best.start) && !before(best.end, c.end) && c.pattern < best.pattern);
    if (inner) best = c;
  }
  return best?.capture ?? null;
}

// Assertions of one file: {row, column, capture, negated, line}.
export function parseAssertions(text) {
  const assertions = [];
  let target = -1;
  text.split('\n').forEach((line, row) => {
    const m = /^(\s*)\/\/\s*(\^+|<-)\s*(!?)([\w.]+)/.exec(line);
    if (!m) {
      target = row;
      return;
    }
    const [, indent, marker, negated, capture] = m;
    const columns = marker === '<-' ? [indent.length] : [...line.matchAll(/\^/g)].map((x) => x.index);
    for (const column of columns) {
      assertions.push({ row: target, column, capture, negated: negated === '!', line: row + 1 });
    }
  });
  return assertions;
}

function main() {
  const testDir = join(grammarDir, 'test/highlight');
  const tests = existsSync(testDir) ? readdirSync(testDir).sort().map((f) => `test/highlight/${f}`) : [];
  const queries = existsSync(join(grammarDir, 'queries')) ? readdirSync(join(grammarDir, 'queries')).sort() : [];
  let broken = 0;
  let failures = 0;
  let checked = 0;
  if (tests.length === 0) {
    if (queries.length > 0) {
      console.error(`highlights ${name}: queries/ without test/highlight files`);
      process.exit(1);
    }
    return;
  }
  buildParser();
  for (const file of queries) {
    try {
      query(`queries/${file}`, tests);
    } catch (error) {
      const reason = String(error.stderr || error.message).split('\n').filter((l) => /error/i.test(l)).join('\n');
      console.error(`highlights ${name}: queries/${file} does not compile:\n${reason}`);
      broken++;
    }
  }
  if (queries.includes('highlights.scm') && broken === 0) {
    const byFile = parseCaptures(query('queries/highlights.scm', tests));
    for (const test of tests) {
      const captures = byFile.get(test) ?? [];
      for (const a of parseAssertions(readFileSync(join(grammarDir, test), 'utf8'))) {
        checked++;
        const actual = captureAt(captures, a.row, a.column);
        if ((actual === a.capture) === a.negated) {
          failures++;
          console.error(`${name}/${test}:${a.line}: expected ${a.negated ? 'not ' : ''}${a.capture} at ` +
            `${a.row + 1}:${a.column + 1}, got ${actual ?? 'nothing'}`);
        }
      }
    }
  }
  console.log(`highlights ${name}: ${checked - failures} passed, ${failures} failed`);
  if (failures > 0 || broken > 0) process.exit(1);
}

main();
