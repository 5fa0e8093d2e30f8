// Hostile or broken input must never kill the server or make it lose the
// messages that follow.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { frame, runRaw } from '../support/client.mjs';

const init = frame(JSON.stringify({ jsonrpc: '2.0', id: 1, method: 'initialize', params: {} }));
const probe = frame(JSON.stringify({ jsonrpc: '2.0', id: 99, method: 'textDocument/completion', params: {} }));

test('the server answers after every kind of bad input', async () => {
  const cases = [
    { name: 'body is not JSON', bad: frame('{"jsonrpc": "2.0", '), reply: -32700 },
    { name: 'invalid UTF-8', bad: frame(Buffer.from([0x22, 0xff, 0xfe, 0x22])), reply: -32700 },
    { name: 'deep nesting', bad: frame('['.repeat(200000)), reply: -32700 },
    { name: 'not an object', bad: frame('[1,2]'), reply: -32600 },
    { name: 'no jsonrpc member', bad: frame('{"id":5,"method":"x"}'), reply: -32600 },
    { name: 'method not a string', bad: frame('{"jsonrpc":"2.0","id":5,"method":7}'), reply: -32600 },
    { name: 'params not structured', bad: frame('{"jsonrpc":"2.0","id":5,"method":"x","params":3}'), reply: -32600 },
    { name: 'garbage bytes', bad: Buffer.from([0, 1, 2, 255, 13, 10, 13, 10, 7]) },
    { name: 'garbage line', bad: Buffer.from('hello there\r\n\r\n') },
    { name: 'bad Content-Length', bad: Buffer.from('Content-Length: nope\r\n\r\n') },
    {
      name: 'wrong member types',
      bad: frame('{"jsonrpc":"2.0","id":7,"method":"textDocument/hover","params":{"textDocument":{"uri":5},"position":{}}}'),
      reply: -32602,
    },
    { name: 'notification with wrong member types', bad: frame('{"jsonrpc":"2.0","method":"textDocument/didOpen","params":{"textDocument":1}}') },
    { name: 'response with a strange error', bad: frame('{"jsonrpc":"2.0","id":12345,"error":{"code":"x"}}') },
  ];
  for (const c of cases) {
    const { code, messages } = await runRaw(Buffer.concat([init, c.bad, probe]));
    assert.equal(code, 0, c.name);
    const probeReply = messages.find((m) => m.id === 99);
    assert.ok(Array.isArray(probeReply?.result), `${c.name}: server still answers`);
    if (c.reply !== undefined) {
      assert.ok(messages.some((m) => m.error?.code === c.reply), `${c.name}: error ${c.reply}`);
    }
  }
});

test('truncated input and a Content-Length larger than what follows end cleanly', async () => {
  for (const tail of ['Content-Len', 'Content-Length: 50\r\n\r\n{"jsonrpc"']) {
    const { code, messages } = await runRaw(Buffer.concat([init, probe, Buffer.from(tail)]));
    assert.equal(code, 0, tail);
    assert.ok(messages.some((m) => m.id === 99), tail);
  }
});

test('an oversized message is skipped with an error and reading goes on', async () => {
  const size = 64 * 1024 * 1024 + 1;
  const header = Buffer.from(`Content-Length: ${size}\r\n\r\n`);
  const { code, messages } = await runRaw(Buffer.concat([init, header, Buffer.alloc(size, 0x20), probe]), { timeout: 60000 });
  assert.equal(code, 0);
  assert.ok(messages.some((m) => m.id === null && m.error?.code === -32600));
  assert.ok(messages.some((m) => m.id === 99));
});
