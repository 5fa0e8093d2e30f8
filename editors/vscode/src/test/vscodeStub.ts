// A stand-in for the parts of the `vscode` module the extension's testable
// code uses, installed in place of the real module (which only exists inside
// the editor). The test controller records what it is told.

export class Uri {
  private constructor(readonly scheme: string, private readonly text: string) {}
  static parse(text: string): Uri {
    return new Uri(text.split(':')[0], text);
  }
  toString(): string {
    return this.text;
  }
}

export class Range {
  constructor(readonly startLine: number, readonly startCharacter: number, readonly endLine: number, readonly endCharacter: number) {}
}

export class Location {
  constructor(readonly uri: Uri, readonly range: Range) {}
}

export class TestMessage {
  location: Location | undefined;
  constructor(readonly message: string) {}
}

export class TestRunRequest {
  constructor(readonly include?: readonly TestItem[]) {}
}

export enum TestRunProfileKind {
  Run = 1,
}

export class TestItemCollection {
  private readonly items = new Map<string, TestItem>();
  get size(): number {
    return this.items.size;
  }
  get(id: string): TestItem | undefined {
    return this.items.get(id);
  }
  add(item: TestItem): void {
    this.items.set(item.id, item);
  }
  delete(id: string): void {
    this.items.delete(id);
  }
  replace(items: TestItem[]): void {
    this.items.clear();
    for (const item of items) this.items.set(item.id, item);
  }
  all(): TestItem[] {
    return [...this.items.values()];
  }
}

export class TestItem {
  range: Range | undefined;
  parent: TestItem | undefined;
  readonly children = new TestItemCollection();
  constructor(readonly id: string, readonly label: string, readonly uri: Uri | undefined) {
    const add = this.children.add.bind(this.children);
    const replace = this.children.replace.bind(this.children);
    this.children.add = (item) => {
      item.parent = this;
      add(item);
    };
    this.children.replace = (items) => {
      for (const item of items) item.parent = this;
      replace(items);
    };
  }
}

export type Outcome = { id: string; state: 'passed' | 'failed'; message?: TestMessage };

export class FakeTestController {
  readonly items = new TestItemCollection();
  readonly runs: Outcome[][] = [];
  runHandler: ((request: TestRunRequest) => void) | undefined;

  createTestItem(id: string, label: string, uri?: Uri): TestItem {
    return new TestItem(id, label, uri);
  }
  createRunProfile(_label: string, _kind: TestRunProfileKind, handler: (request: TestRunRequest) => void): void {
    this.runHandler = handler;
  }
  createTestRun(): { passed(item: TestItem): void; failed(item: TestItem, message: TestMessage): void; end(): void } {
    const outcomes: Outcome[] = [];
    let ended = false;
    return {
      passed: (item) => outcomes.push({ id: item.id, state: 'passed' }),
      failed: (item, message) => outcomes.push({ id: item.id, state: 'failed', message }),
      end: () => {
        if (ended) throw new Error('run ended twice');
        ended = true;
        this.runs.push(outcomes);
      },
    };
  }
}
