// Side-by-side timing of Cedar policy-set parsing: the official Cedar
// implementation (@cedar-policy/cedar-wasm, installed here only for this
// comparison) against lirn's parser from bench/cedar_bench.cpp and against
// the whole `lirn check` of the same text saved as a file (the hand-written
// parser and the conversion check, process start included), on the same
// ~1 MB text built from the Cedar fixtures by the rule of bench/cedar_corpus.hpp.
//
//   cd bench/cedar-compare && npm ci && node compare.mjs [path/to/lirn_bench] [path/to/lirn]
//
// Times are CPU time per parse of the whole text (wall time is also shown;
// on a busy machine CPU time is the fairer figure).
import { execFileSync, spawnSync } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { checkParsePolicySet } from '@cedar-policy/cedar-wasm/nodejs';

const here = dirname(fileURLToPath(import.meta.url));
const repo = resolve(here, '..', '..');
const fixtures = join(repo, 'language', 'testing', 'fixtures', 'cedar');
const files = [
  'document_cloud__policies.cedar',
  'oopsla-tinytodo__tinytodo.cedar',
  'proto-test__expr_if_then_else.cedar',
  'formatter-tests__like.cedar',
];
const targetBytes = 1000000;

function benchText() {
  let block = '';
  for (const name of files) block += readFileSync(join(fixtures, name), 'latin1') + '\n';
  let text = '';
  while (Buffer.byteLength(text, 'latin1') < targetBytes) text += block;
  return Buffer.from(text, 'latin1').toString('utf8');
}

function timeCedar(text) {
  const parseOnce = () => {
    const answer = checkParsePolicySet({ staticPolicies: text });
    if (answer.type !== 'success') throw new Error('cedar-wasm rejected the input: ' + JSON.stringify(answer.errors).slice(0, 500));
  };
  for (let i = 0; i < 3; i++) parseOnce();
  const iterations = 20;
  const cpu0 = process.cpuUsage();
  const t0 = process.hrtime.bigint();
  for (let i = 0; i < iterations; i++) parseOnce();
  const wallMs = Number(process.hrtime.bigint() - t0) / 1e6 / iterations;
  const cpu = process.cpuUsage(cpu0);
  const cpuMs = (cpu.user + cpu.system) / 1000 / iterations;
  return { wallMs, cpuMs };
}

function timeLirn(binary) {
  const out = execFileSync(binary, ['--benchmark_filter=BM_CedarParse$', '--benchmark_format=json',
    '--benchmark_min_time=2'], { env: { ...process.env, LIRN_SOURCE_DIR: repo }, encoding: 'utf8' });
  const run = JSON.parse(out).benchmarks.find((b) => b.name === 'BM_CedarParse');
  if (!run || run.error_occurred) throw new Error('lirn benchmark failed: ' + (run ? run.error_message : 'no result'));
  const scale = { ns: 1e-6, us: 1e-3, ms: 1, s: 1e3 }[run.time_unit];
  return { wallMs: run.real_time * scale, cpuMs: run.cpu_time * scale };
}

// CPU time of the finished children of this process, in ms: fields 16 and
// 17 of /proc/self/stat, in clock ticks of 10 ms.
function childrenCpuMs() {
  const stat = readFileSync('/proc/self/stat', 'utf8');
  const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
  return (Number(fields[13]) + Number(fields[14])) * 10;
}

function timeLirnCheck(cli, text) {
  const dir = mkdtempSync(join(tmpdir(), 'lirn-compare-'));
  try {
    const file = join(dir, 'bench.cedar');
    writeFileSync(file, text);
    const run = () => {
      const out = spawnSync(cli, ['check', file], { encoding: 'utf8', env: { ...process.env, NO_COLOR: '1' } });
      if (out.error) throw out.error;
      if (out.status !== 0) throw new Error('lirn check reported errors on the benchmark input:\n' + out.stdout.slice(0, 500));
    };
    run();
    const iterations = 20;
    const cpu0 = childrenCpuMs();
    const t0 = process.hrtime.bigint();
    for (let i = 0; i < iterations; i++) run();
    const wallMs = Number(process.hrtime.bigint() - t0) / 1e6 / iterations;
    return { wallMs, cpuMs: (childrenCpuMs() - cpu0) / iterations };
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

const text = benchText();
const mb = Buffer.byteLength(text) / 1e6;
const cedar = timeCedar(text);
console.log(`input: ${Buffer.byteLength(text)} bytes`);
console.log(`cedar-wasm checkParsePolicySet: ${cedar.cpuMs.toFixed(2)} ms CPU (${(mb / cedar.cpuMs * 1000).toFixed(1)} MB/s), ${cedar.wallMs.toFixed(2)} ms wall`);

const binary = process.argv[2] ?? join(repo, 'build', 'bin', 'lirn_bench');
if (existsSync(binary)) {
  const lirn = timeLirn(binary);
  console.log(`lirn cedar::parse:              ${lirn.cpuMs.toFixed(2)} ms CPU (${(mb / lirn.cpuMs * 1000).toFixed(1)} MB/s), ${lirn.wallMs.toFixed(2)} ms wall`);
  console.log(`ratio (CPU): lirn is ${(cedar.cpuMs / lirn.cpuMs).toFixed(1)}x faster`);
} else {
  console.log(`(no lirn benchmark binary at ${binary}; build it with the bench targets to print the ratio)`);
}

const cli = process.argv[3] ?? join(repo, 'build', 'bin', 'lirn');
if (existsSync(cli)) {
  const check = timeLirnCheck(cli, text);
  console.log(`lirn check (whole command):     ${check.cpuMs.toFixed(2)} ms CPU, ${check.wallMs.toFixed(2)} ms wall`);
  console.log(`ratio (CPU): lirn check is ${(cedar.cpuMs / check.cpuMs).toFixed(1)}x faster than the official parse alone`);
} else {
  console.log(`(no lirn command at ${cli}; build the lirn target to time lirn check)`);
}
