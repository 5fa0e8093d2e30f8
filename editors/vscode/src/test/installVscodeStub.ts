// Makes `require('vscode')` load the stub; import this before any module
// that uses `vscode`.
import Module = require('node:module');

const loader = Module as unknown as { _resolveFilename: (request: string, ...rest: unknown[]) => string };
const resolve = loader._resolveFilename;
loader._resolveFilename = function (request: string, ...rest: unknown[]): string {
  if (request === 'vscode') return require.resolve('./vscodeStub');
  return resolve.call(this, request, ...rest);
};
