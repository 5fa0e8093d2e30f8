// The `lirn/testResults` notification turned into what the Testing view and
// the status bar show. Free of the `vscode` module so that it can be tested
// without an editor.

export interface TestEntry {
  // Unique among the file's tests; the name, with " (2)", " (3)" ... added
  // when a file repeats a name, so that no test hides another.
  id: string;
  label: string;
  line: number; // 0-based line of the test's header
  passed: boolean;
  message: string; // why it failed; empty when it passed
}

export interface FileResults {
  uri: string;
  tests: TestEntry[];
}

export interface Summary {
  passed: number;
  failed: number;
  text: string;
}

function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

// A notification that is not shaped as expected gives nothing rather than a
// half-filled view; a malformed test entry is skipped.
export function parseTestResults(params: unknown): FileResults | undefined {
  if (!isRecord(params) || typeof params.uri !== 'string' || !Array.isArray(params.tests)) return undefined;
  const seen = new Map<string, number>();
  const tests: TestEntry[] = [];
  for (const test of params.tests) {
    if (!isRecord(test) || typeof test.name !== 'string' || typeof test.passed !== 'boolean') continue;
    const count = (seen.get(test.name) ?? 0) + 1;
    seen.set(test.name, count);
    const line = typeof test.line === 'number' && Number.isInteger(test.line) && test.line >= 0 ? test.line : 0;
    tests.push({
      id: count === 1 ? test.name : `${test.name} (${count})`,
      label: test.name,
      line,
      passed: test.passed,
      message: typeof test.message === 'string' ? test.message : '',
    });
  }
  return { uri: params.uri, tests };
}

export function summarize(tests: readonly TestEntry[]): Summary {
  const failed = tests.filter((t) => !t.passed).length;
  const passed = tests.length - failed;
  return { passed, failed, text: `${passed} passed, ${failed} failed` };
}

// The last path segment of a URI, decoded, for labels.
export function fileLabel(uri: string): string {
  const last = uri.replace(/\/+$/, '').split('/').pop() ?? uri;
  try {
    return decodeURIComponent(last);
  } catch {
    return last;
  }
}

// The status-bar item's text and tooltip for the last run of a file.
export function statusBarText(summary: Summary, file: string): { text: string; tooltip: string } {
  const icon = summary.failed > 0 ? '$(error)' : '$(pass)';
  return { text: `${icon} Lirn: ${summary.text}`, tooltip: `Inline tests of ${file}: ${summary.text}` };
}
