import assert from 'node:assert/strict';
import { test } from 'node:test';
import { convertArguments } from '../convert';

test('the conversion names the file from its argument or the active editor', () => {
  const uriObject = { scheme: 'file', toString: () => 'file:///w/menu.cedar' };
  const cases: Array<[unknown[], string | undefined, string[] | undefined]> = [
    [['file:///w/p.cedar'], 'file:///w/other.cedar', ['file:///w/p.cedar']],
    [[uriObject], undefined, ['file:///w/menu.cedar']],
    [[], 'file:///w/active.cedar', ['file:///w/active.cedar']],
    [[''], 'file:///w/active.cedar', ['file:///w/active.cedar']],
    [[], undefined, undefined],
    [[42], undefined, undefined],
  ];
  for (const [args, active, expected] of cases) {
    assert.deepEqual(convertArguments(args, active), expected, JSON.stringify(args));
  }
});
