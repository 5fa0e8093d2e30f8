import './installVscodeStub';
import assert from 'node:assert/strict';
import { test } from 'node:test';
import * as vscode from 'vscode';
import { parseTestResults } from '../testResults';
import { LirnTestView } from '../testView';
import { FakeTestController, Location, Range, TestRunRequest } from './vscodeStub';

function report(uri: string, tests: Array<[string, number, boolean, string?]>) {
  const parsed = parseTestResults({
    uri,
    tests: tests.map(([name, line, passed, message]) => ({ name, line, passed, message: message ?? '' })),
  });
  assert.ok(parsed);
  return parsed;
}

function setUp() {
  const controller = new FakeTestController();
  const view = new LirnTestView(controller as unknown as vscode.TestController);
  return { controller, view };
}

test('a report fills the file item and reports a finished run with the failure messages', () => {
  const { controller, view } = setUp();
  const uri = 'file:///w/p.lirn';
  view.update(report(uri, [['reads', 3, true], ['denies', 8, false, 'expected deny, got allow']]));

  const file = controller.items.get(uri);
  assert.ok(file);
  assert.equal(file.label, 'p.lirn');
  const children = file.children.all();
  assert.deepEqual(children.map((c) => [c.id, c.range]), [['reads', new Range(3, 0, 3, 0)], ['denies', new Range(8, 0, 8, 0)]]);
  assert.equal(children[0].uri?.toString(), uri);

  assert.equal(controller.runs.length, 1);
  const [passed, failed] = controller.runs[0];
  assert.deepEqual(passed, { id: 'reads', state: 'passed' });
  assert.equal(failed.state, 'failed');
  assert.equal(failed.message?.message, 'expected deny, got allow');
  const location = failed.message?.location as unknown as Location;
  assert.equal(location.uri.toString(), uri);
  assert.deepEqual(location.range, new Range(8, 0, 8, 0));
});

test('a new report replaces the tests; a report without tests removes the file', () => {
  const { controller, view } = setUp();
  const uri = 'file:///w/p.lirn';
  view.update(report(uri, [['old', 1, true], ['kept', 2, true]]));
  view.update(report(uri, [['kept', 5, false, 'now failing'], ['new', 9, true]]));
  assert.deepEqual(controller.items.get(uri)?.children.all().map((c) => c.id), ['kept', 'new']);
  assert.deepEqual(controller.runs[1].map((o) => o.state), ['failed', 'passed']);

  view.update(report('file:///w/other.lirn', [['x', 0, true]]));
  view.update(report(uri, []));
  assert.equal(controller.items.get(uri), undefined);
  assert.equal(controller.items.size, 1);
});

test('running from the view replays the latest results of the chosen files', () => {
  const { controller, view } = setUp();
  view.update(report('file:///w/a.lirn', [['a1', 0, true]]));
  view.update(report('file:///w/b.lirn', [['b1', 0, false, 'no']]));
  controller.runs.length = 0;

  const b = controller.items.get('file:///w/b.lirn');
  assert.ok(b);
  controller.runHandler?.(new TestRunRequest([b.children.get('b1')!]));
  assert.deepEqual(controller.runs.map((r) => r.map((o) => o.id)), [['b1']]);

  controller.runHandler?.(new TestRunRequest());
  assert.deepEqual(controller.runs.slice(1).map((r) => r.map((o) => o.id)), [['a1'], ['b1']]);
});
