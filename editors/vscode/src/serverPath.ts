// Which executable the extension starts. Kept free of the `vscode` module so
// that it can be tested without an editor.
import * as path from 'node:path';

export interface ServerLookup {
  // The `lirn.server.path` setting; empty or absent when not set.
  configured: string | undefined;
  // Where the extension is installed: a packaged extension carries the
  // server in `server/` beside its code.
  extensionPath: string;
  platform: NodeJS.Platform;
  homeDir: string;
  exists: (file: string) => boolean;
}

// The executable's name on the platform.
export function serverFileName(platform: NodeJS.Platform): string {
  return platform === 'win32' ? 'lirn-lsp.exe' : 'lirn-lsp';
}

// The set path wins, then the bundled binary, then whatever `lirn-lsp` the
// PATH finds when the process starts. A leading `~` is the home folder, as a
// person writing the setting by hand expects.
export function resolveServerCommand(lookup: ServerLookup): string {
  const configured = lookup.configured?.trim() ?? '';
  if (configured !== '') {
    if (configured === '~') return lookup.homeDir;
    if (configured.startsWith('~/')) return path.join(lookup.homeDir, configured.slice(2));
    return configured;
  }
  const bundled = path.join(lookup.extensionPath, 'server', serverFileName(lookup.platform));
  if (lookup.exists(bundled)) return bundled;
  return serverFileName(lookup.platform);
}

// The server options of vscode-languageclient: an executable spoken to over
// stdin/stdout (the default transport of an executable). The server takes no
// arguments.
export function serverOptions(lookup: ServerLookup): { command: string; args: string[] } {
  return { command: resolveServerCommand(lookup), args: [] };
}
