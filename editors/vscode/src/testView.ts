// The inline tests of Lirn files in VS Code's Testing view. The server runs
// them on every change and reports in `lirn/testResults`; each report
// replaces the file's test items and is shown as a finished run.
import * as vscode from 'vscode';
import { FileResults, fileLabel } from './testResults';

export class LirnTestView {
  // The last report of each file, replayed when the run button is pressed:
  // the results are always those of the text the server has now.
  private readonly latest = new Map<string, FileResults>();

  constructor(private readonly controller: vscode.TestController) {
    controller.createRunProfile('Show results', vscode.TestRunProfileKind.Run, (request) => this.replay(request), true);
  }

  // A file without tests leaves the view.
  update(results: FileResults): void {
    if (results.tests.length === 0) {
      this.controller.items.delete(results.uri);
      this.latest.delete(results.uri);
      return;
    }
    const uri = vscode.Uri.parse(results.uri);
    let file = this.controller.items.get(results.uri);
    if (file === undefined) {
      file = this.controller.createTestItem(results.uri, fileLabel(results.uri), uri);
      this.controller.items.add(file);
    }
    file.children.replace(
      results.tests.map((test) => {
        const item = this.controller.createTestItem(test.id, test.label, uri);
        // A click in the view goes to the test's header.
        item.range = new vscode.Range(test.line, 0, test.line, 0);
        return item;
      }),
    );
    this.latest.set(results.uri, results);
    this.report(file, results);
  }

  private report(file: vscode.TestItem, results: FileResults): void {
    const run = this.controller.createTestRun(new vscode.TestRunRequest([file]), fileLabel(results.uri), false);
    for (const test of results.tests) {
      const item = file.children.get(test.id);
      if (item === undefined) continue;
      if (test.passed) {
        run.passed(item);
        continue;
      }
      const message = new vscode.TestMessage(test.message || 'failed');
      if (item.uri !== undefined && item.range !== undefined) message.location = new vscode.Location(item.uri, item.range);
      run.failed(item, message);
    }
    run.end();
  }

  // Shows the latest results of the files the request names (all when it
  // names none); a test item stands for its file.
  private replay(request: vscode.TestRunRequest): void {
    const files = new Set<string>();
    if (request.include === undefined) {
      for (const uri of this.latest.keys()) files.add(uri);
    } else {
      for (const item of request.include) files.add(item.parent?.id ?? item.id);
    }
    for (const uri of files) {
      const file = this.controller.items.get(uri);
      const results = this.latest.get(uri);
      if (file !== undefined && results !== undefined) this.report(file, results);
    }
  }
}
