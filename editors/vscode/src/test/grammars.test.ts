// The TextMate grammars load in VS Code's own engine and give the scopes a
// theme colours by. A pattern the engine cannot compile only shows as a file
// left uncoloured, so each grammar is tokenized here.
import assert from 'node:assert/strict';
import * as fs from 'node:fs';
import * as path from 'node:path';
import { test } from 'node:test';
import * as oniguruma from 'vscode-oniguruma';
import * as textmate from 'vscode-textmate';

const root = path.join(__dirname, '..', '..');

// The engine loads once per process.
const engine = oniguruma.loadWASM(fs.readFileSync(path.join(root, 'node_modules/vscode-oniguruma/release/onig.wasm')));

async function registry(): Promise<textmate.Registry> {
  await engine;
  return new textmate.Registry({
    onigLib: Promise.resolve({
      createOnigScanner: (patterns) => new oniguruma.OnigScanner(patterns),
      createOnigString: (text) => new oniguruma.OnigString(text),
    }),
    loadGrammar: async (scope) => {
      const file = path.join(root, 'syntaxes', `${scope.replace('source.', '')}.tmLanguage.json`);
      return textmate.parseRawGrammar(fs.readFileSync(file, 'utf8'), file);
    },
  });
}

// The scopes of each token, by its text.
async function scopes(language: string, line: string): Promise<Map<string, string[]>> {
  const grammar = await (await registry()).loadGrammar(`source.${language}`);
  assert.ok(grammar, language);
  const { tokens } = grammar.tokenizeLine(line, textmate.INITIAL);
  const result = new Map<string, string[]>();
  for (const token of tokens) {
    const text = line.slice(token.startIndex, token.endIndex).trim();
    if (text !== '') result.set(text, token.scopes);
  }
  return result;
}

test('every grammar colours its words, strings, numbers and comments', async () => {
  const cases: Array<[string, string, Record<string, string>]> = [
    ['lirn', 'deny x if forall g in principal.groups: g == "b" and 10 >= 2 // why', {
      deny: 'keyword.other.effect.lirn',
      forall: 'keyword.control.lirn',
      and: 'keyword.operator.word.lirn',
      principal: 'variable.language.lirn',
      b: 'string.quoted.double.lirn',
      '10': 'constant.numeric.lirn',
      '>=': 'keyword.operator.comparison.lirn',
      '// why': 'comment.line.double-slash.lirn',
    }],
    ['cedar', '@id("a") permit (principal == App::User::"x", action, resource) when { !context.ok };', {
      '@id': 'storage.type.annotation.cedar',
      permit: 'keyword.other.effect.cedar',
      'App::User': 'entity.name.type.cedar',
      x: 'string.quoted.double.cedar',
      when: 'keyword.control.cedar',
      context: 'variable.language.cedar',
      '!': 'keyword.operator.cedar',
    }],
    ['cedarschema', 'entity User in [Group] { tags?: Set<String> }; // c', {
      entity: 'keyword.other.cedarschema',
      User: 'entity.name.type.cedarschema',
      '?': 'keyword.operator.optional.cedarschema',
      Set: 'support.type.cedarschema',
      '// c': 'comment.line.double-slash.cedarschema',
    }],
  ];
  for (const [language, line, expected] of cases) {
    const actual = await scopes(language, line);
    for (const [text, scope] of Object.entries(expected)) {
      assert.ok(actual.get(text)?.includes(scope), `${language}: ${text} has ${actual.get(text)}, not ${scope}`);
    }
  }
});

test('the manifest declares a grammar file that exists for every language', () => {
  const manifest = JSON.parse(fs.readFileSync(path.join(root, 'package.json'), 'utf8'));
  const languages = manifest.contributes.languages.map((l: { id: string }) => l.id);
  assert.deepEqual(languages, ['lirn', 'cedar', 'cedarschema']);
  for (const grammar of manifest.contributes.grammars) {
    assert.ok(languages.includes(grammar.language));
    assert.ok(fs.existsSync(path.join(root, grammar.path)), grammar.path);
  }
});
