// The Lirn extension: starts lirn-lsp for Lirn, Cedar and Cedar schema files
// and shows the inline tests it reports in the Testing view and the status
// bar.
import * as fs from 'node:fs';
import * as os from 'node:os';
import * as vscode from 'vscode';
import { LanguageClient, LanguageClientOptions } from 'vscode-languageclient/node';
import { convertArguments } from './convert';
import { serverOptions } from './serverPath';
import { parseTestResults, statusBarText, summarize, fileLabel } from './testResults';
import { LirnTestView } from './testView';

const LANGUAGES = ['lirn', 'cedar', 'cedarschema'];

let client: LanguageClient | undefined;

function clientOptions(output: vscode.OutputChannel): LanguageClientOptions {
  return {
    documentSelector: LANGUAGES.map((language) => ({ scheme: 'file', language })),
    outputChannel: output,
    middleware: {
      // The conversion command is registered by the client from the server's
      // capabilities; here it gets the file it is about.
      executeCommand: async (command, args, next) => {
        if (command !== 'lirn.convertCedarToLirn') return next(command, args);
        const active = vscode.window.activeTextEditor?.document.uri.toString();
        const converted = convertArguments(args, active);
        if (converted === undefined) {
          void vscode.window.showErrorMessage('Lirn: open a Cedar policy file (.cedar) to convert it.');
          return undefined;
        }
        // A file chosen in the explorer may not be open; the server converts
        // open documents only.
        await vscode.workspace.openTextDocument(vscode.Uri.parse(converted[0]));
        return next(command, converted);
      },
    },
  };
}

function createClient(context: vscode.ExtensionContext, output: vscode.OutputChannel): LanguageClient {
  const server = serverOptions({
    configured: vscode.workspace.getConfiguration('lirn').get<string>('server.path'),
    extensionPath: context.extensionPath,
    platform: process.platform,
    homeDir: os.homedir(),
    exists: (file) => fs.existsSync(file),
  });
  // An archive may lose the executable bit of the bundled server on the way.
  if (server.command.startsWith(context.extensionPath)) {
    try {
      fs.chmodSync(server.command, 0o755);
    } catch {
      // Read-only installation: starting tells whether it matters.
    }
  }
  output.appendLine(`Starting ${server.command}`);
  // The id `lirn` makes the client follow the `lirn.trace.server` setting.
  return new LanguageClient('lirn', 'Lirn', server, clientOptions(output));
}

export async function activate(context: vscode.ExtensionContext): Promise<void> {
  const output = vscode.window.createOutputChannel('Lirn');
  const controller = vscode.tests.createTestController('lirn', 'Lirn inline tests');
  const tests = new LirnTestView(controller);
  const status = vscode.window.createStatusBarItem(vscode.StatusBarAlignment.Left, 0);
  status.command = 'workbench.view.testing.focus';
  let statusFile: string | undefined;
  context.subscriptions.push(output, controller, status);

  const start = async (): Promise<void> => {
    client = createClient(context, output);
    client.onNotification('lirn/testResults', (params: unknown) => {
      const results = parseTestResults(params);
      if (results === undefined) return;
      tests.update(results);
      if (results.tests.length === 0) {
        // Only the file the item describes may hide it.
        if (statusFile === results.uri) status.hide();
        return;
      }
      const shown = statusBarText(summarize(results.tests), fileLabel(results.uri));
      status.text = shown.text;
      status.tooltip = shown.tooltip;
      statusFile = results.uri;
      status.show();
    });
    try {
      await client.start();
    } catch (error) {
      void vscode.window.showErrorMessage(
        `Lirn: could not start the language server (${String(error)}). Set "lirn.server.path" to the lirn-lsp executable.`,
      );
    }
  };

  context.subscriptions.push(
    vscode.workspace.onDidChangeConfiguration(async (event) => {
      if (!event.affectsConfiguration('lirn.server.path')) return;
      try {
        await client?.stop();
      } catch {
        // A client that never started has nothing to stop.
      }
      await start();
    }),
  );
  await start();
}

export async function deactivate(): Promise<void> {
  await client?.stop();
  client = undefined;
}
