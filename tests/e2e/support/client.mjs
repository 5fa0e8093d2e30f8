// A real LSP client for the end-to-end tests and the demo: spawns the server
// named by LIRN_LSP and talks to it through vscode-languageserver-protocol.
import { spawn } from 'node:child_process';
import { readFileSync } from 'node:fs';
import {
  createProtocolConnection,
  StreamMessageReader,
  StreamMessageWriter,
} from 'vscode-languageserver-protocol/node.js';

export const serverPath = () => {
  const path = process.env.LIRN_LSP;
  if (!path) throw new Error('set LIRN_LSP to the lirn-lsp binary');
  return path;
};

// Spawns the server; `exited` resolves to its exit code.
export function spawnServer(args = []) {
  const child = spawn(serverPath(), args, { stdio: ['pipe', 'pipe', 'pipe'] });
  let stderr = '';
  child.stderr.on('data', (chunk) => (stderr += chunk));
  const exited = new Promise((resolve) => child.on('close', (code) => resolve(code)));
  return { child, exited, stderr: () => stderr };
}

export class Client {
  constructor(args = []) {
    this.server = spawnServer(args);
    const { child } = this.server;
    this.connection = createProtocolConnection(
      new StreamMessageReader(child.stdout),
      new StreamMessageWriter(child.stdin),
    );
    this.notifications = [];
    this.waiters = [];
    this.requestHandlers = {};
    this.connection.onNotification((method, params) => {
      this.notifications.push({ method, params });
      this.waiters = this.waiters.filter((w) => !w.check());
    });
    this.connection.onRequest((method, params) => {
      this.notifications.push({ method, params, request: true });
      this.waiters = this.waiters.filter((w) => !w.check());
      const handler = this.requestHandlers[method];
      return handler ? handler(params) : null;
    });
    this.connection.listen();
  }

  static async initialized(args = []) {
    const client = new Client(args);
    client.initializeResult = await client.request('initialize', { processId: null, rootUri: null, capabilities: {} });
    client.notify('initialized', {});
    await client.waitFor('window/logMessage');
    return client;
  }

  request(method, params) {
    return this.connection.sendRequest(method, params);
  }

  notify(method, params) {
    return this.connection.sendNotification(method, params);
  }

  // Resolves with the `count`-th notification (counted from `since`) of
  // `method` whose params satisfy `predicate`.
  waitFor(method, { predicate = () => true, count = 1, since = 0, timeout = 5000 } = {}) {
    return new Promise((resolve, reject) => {
      const waiter = {
        check: () => {
          const found = this.notifications
            .slice(since)
            .filter((n) => n.method === method && predicate(n.params));
          if (found.length < count) return false;
          clearTimeout(timer);
          resolve(found[count - 1].params);
          return true;
        },
      };
      const timer = setTimeout(() => {
        this.waiters = this.waiters.filter((w) => w !== waiter);
        reject(new Error(`timed out waiting for ${method} (${count})`));
      }, timeout);
      if (!waiter.check()) this.waiters.push(waiter);
    });
  }

  // Messages of `method` received so far (optionally for one document).
  received(method, uri) {
    return this.notifications
      .filter((n) => n.method === method && (uri === undefined || n.params.uri === uri))
      .map((n) => n.params);
  }

  open(uri, text) {
    this.notify('textDocument/didOpen', { textDocument: { uri, languageId: 'lirn', version: 1, text } });
  }

  change(uri, text, version = 2) {
    this.notify('textDocument/didChange', { textDocument: { uri, version }, contentChanges: [{ text }] });
  }

  // Opens a document and waits for its first diagnostics.
  async openAndWait(uri, text) {
    const since = this.notifications.length;
    this.open(uri, text);
    return this.waitFor('textDocument/publishDiagnostics', { predicate: (p) => p.uri === uri, since });
  }

  // Stops the server; resolves with its exit code once the client library
  // has handed over every message the server wrote. The library queues
  // incoming messages and delivers one per turn of the event loop, so the
  // process can be gone while its last messages still wait in that queue.
  async shutdown() {
    await this.request('shutdown', null);
    this.notify('exit');
    const code = await this.server.exited;
    await this.drained();
    this.connection.dispose();
    return code;
  }

  // Resolves once several turns of the event loop in a row deliver nothing.
  async drained() {
    for (let quiet = 0; quiet < 3; ) {
      const seen = this.notifications.length;
      await new Promise((resolve) => setImmediate(resolve));
      quiet = this.notifications.length === seen ? quiet + 1 : 0;
    }
  }

  // Resolves once every one of `uris` has had its diagnostics published and
  // nothing has arrived for `quietMs`: the server has analysed what it was
  // given (exit drops analyses still queued, so wait before shutting down
  // when the final publishes matter).
  async settled(uris, { quietMs = 2000, limitMs = 120000 } = {}) {
    const started = Date.now();
    for (;;) {
      const seen = this.notifications.length;
      await new Promise((resolve) => setTimeout(resolve, quietMs));
      const published = new Set(this.notifications
        .filter((n) => n.method === 'textDocument/publishDiagnostics').map((n) => n.params.uri));
      const quiet = this.notifications.length === seen;
      if (quiet && uris.every((uri) => published.has(uri))) return;
      if (Date.now() - started > limitMs) throw new Error('the server did not settle');
    }
  }

  kill() {
    this.connection.dispose();
    this.server.child.kill();
  }
}

// The peak resident memory of a process so far, in MB (Linux).
export function peakRssMb(pid) {
  const status = readFileSync(`/proc/${pid}/status`, 'utf8');
  return Number(/VmHWM:\s+(\d+)/.exec(status)?.[1]) / 1024;
}

// Frames a raw body (a string or bytes) the way the base protocol does.
export function frame(body) {
  const bytes = Buffer.isBuffer(body) ? body : Buffer.from(body, 'utf8');
  return Buffer.concat([Buffer.from(`Content-Length: ${bytes.length}\r\n\r\n`, 'ascii'), bytes]);
}

// Parses every framed message in a buffer of server output.
export function parseFrames(buffer) {
  const messages = [];
  let rest = buffer;
  for (;;) {
    const headerEnd = rest.indexOf('\r\n\r\n');
    if (headerEnd < 0) break;
    const match = /Content-Length: (\d+)/i.exec(rest.subarray(0, headerEnd).toString('ascii'));
    if (!match) break;
    const start = headerEnd + 4;
    const end = start + Number(match[1]);
    if (end > rest.length) break;
    messages.push(JSON.parse(rest.subarray(start, end).toString('utf8')));
    rest = rest.subarray(end);
  }
  return messages;
}

// Runs the server over fixed raw input bytes; resolves with its parsed
// output messages, its exit code and its standard error.
export function runRaw(input, { timeout = 10000 } = {}) {
  const { child, exited, stderr } = spawnServer();
  const chunks = [];
  child.stdout.on('data', (chunk) => chunks.push(chunk));
  child.stdin.on('error', () => {});
  child.stdin.end(input);
  const timer = setTimeout(() => child.kill('SIGKILL'), timeout);
  return exited.then((code) => {
    clearTimeout(timer);
    return { code, messages: parseFrames(Buffer.concat(chunks)), stderr: stderr() };
  });
}
