import assert from 'node:assert/strict';
import { test } from 'node:test';
import { fileLabel, parseTestResults, statusBarText, summarize } from '../testResults';

test('a report becomes one entry per test, with unique ids', () => {
  const parsed = parseTestResults({
    uri: 'file:///w/p.lirn',
    tests: [
      { name: 'reads', line: 4, passed: true, message: '' },
      { name: 'denies', line: 9, passed: false, message: 'expected deny, got allow' },
      { name: 'reads', line: 15, passed: false, message: "rule 'x' not found" },
    ],
    coverage: [],
  });
  assert.deepEqual(parsed, {
    uri: 'file:///w/p.lirn',
    tests: [
      { id: 'reads', label: 'reads', line: 4, passed: true, message: '' },
      { id: 'denies', label: 'denies', line: 9, passed: false, message: 'expected deny, got allow' },
      { id: 'reads (2)', label: 'reads', line: 15, passed: false, message: "rule 'x' not found" },
    ],
  });
});

test('malformed reports give nothing, malformed entries are skipped', () => {
  for (const params of [null, 'x', [], { tests: [] }, { uri: 'file:///a', tests: {} }]) {
    assert.equal(parseTestResults(params), undefined, JSON.stringify(params));
  }
  const parsed = parseTestResults({
    uri: 'file:///a.lirn',
    tests: [null, { name: 1, passed: true }, { name: 'no state' }, { name: 'ok', passed: true, line: -3 }],
  });
  assert.deepEqual(parsed?.tests, [{ id: 'ok', label: 'ok', line: 0, passed: true, message: '' }]);
});

test('the summary counts and labels the last run', () => {
  const parsed = parseTestResults({
    uri: 'file:///w/my%20dir/a%20b.lirn',
    tests: [
      { name: 'a', line: 0, passed: true, message: '' },
      { name: 'b', line: 1, passed: false, message: 'no' },
    ],
  });
  assert.ok(parsed);
  const summary = summarize(parsed.tests);
  assert.deepEqual(summary, { passed: 1, failed: 1, text: '1 passed, 1 failed' });
  assert.deepEqual(statusBarText(summary, fileLabel(parsed.uri)), {
    text: '$(error) Lirn: 1 passed, 1 failed',
    tooltip: 'Inline tests of a b.lirn: 1 passed, 1 failed',
  });
  assert.equal(statusBarText(summarize([]), 'x').text, '$(pass) Lirn: 0 passed, 0 failed');
});
