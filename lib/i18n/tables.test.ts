import { mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';

import { allTables } from './allTables';
import { buildResources } from './resources';
import { FALLBACK_LANGUAGE, supportedLanguages } from './config';
import { i18n, i18nInitPromise } from './i18n';
import { extractSourceTexts, type KnownSet } from './sourceTexts';
import { englishDrift, lookup, missingTexts, placeholderMismatches, placeholders } from './tableCheck';

// Every text the code shows must be in every language's table; `npx tsx lib/i18n/writeEnglishTables.ts` writes the
// English tables from the code and lists what each language still lacks.

const ROOT = path.resolve(__dirname, '..', '..');
const LOCALES = path.join(__dirname, 'locales');
const extraction = extractSourceTexts(ROOT);

const report = (perLanguage: Partial<Record<string, string[]>>) =>
  Object.entries(perLanguage)
    .map(([lang, keys]) => `${lang} (${keys!.length}):\n  ${keys!.join('\n  ')}`)
    .join('\n');

describe('texts in the code', () => {
  it('are all read: no call with an unreadable key, no stale known set, one English default per key', () => {
    expect({ unresolved: extraction.unresolved, staleSets: extraction.staleSets, conflicts: extraction.conflicts }).toEqual({
      unresolved: [],
      staleSets: [],
      conflicts: [],
    });
    // A floor, so that a broken reader cannot pass by finding nothing.
    expect(extraction.texts.size).toBeGreaterThan(400);
  });

  it('have an entry in every language', () => {
    expect(report(missingTexts(extraction))).toBe('');
  });

  it('keep their {{placeholders}} in every translation', () => {
    expect(report(placeholderMismatches(extraction))).toBe('');
  });

  it('are in the English table exactly as the code gives them', () => {
    expect(englishDrift(extraction)).toEqual([]);
  });
});

describe('locale tables', () => {
  beforeAll(async () => {
    await i18nInitPromise;
    await i18n.loadLanguages([...supportedLanguages]);
  });

  it('every language has the same namespace files, and every file is loaded', () => {
    const resources = buildResources(allTables);
    const files = (lang: string) => readdirSync(path.join(LOCALES, lang)).filter((f) => f.endsWith('.json')).sort();
    for (const lang of supportedLanguages) {
      expect([lang, files(lang)]).toEqual([lang, files(FALLBACK_LANGUAGE)]);
      for (const file of files(lang)) {
        const ns = file.replace(/\.json$/, '');
        const onDisk = JSON.parse(readFileSync(path.join(LOCALES, lang, file), 'utf8'));
        const loaded = { ...(resources[lang][ns] as object) };
        if (ns === 'translation' && lang !== FALLBACK_LANGUAGE) delete (loaded as Record<string, unknown>).drives;
        expect([lang, ns, loaded]).toEqual([lang, ns, onDisk]);
      }
    }
  });

  it('the running translator shows each language its own table text', () => {
    const resources = buildResources(allTables);
    const wrong: string[] = [];
    for (const lang of supportedLanguages) {
      const tr = i18n.getFixedT(lang);
      for (const text of extraction.texts.values()) {
        if (text.plural) continue;
        const expected = lookup(resources, lang, text.ns, text.key);
        const values = Object.fromEntries(placeholders(text.english).map((name) => [name, `<${name}>`]));
        const got = tr(`${text.ns}:${text.key}`, { ...values, defaultValue: '(missing)' });
        if (typeof expected !== 'string' || got !== expected.replace(/\{\{\s*(\w+)[^}]*\}\}/g, '<$1>')) wrong.push(`${lang} ${text.ns}:${text.key} -> ${got}`);
      }
    }
    expect(wrong).toEqual([]);
  });
});

describe('the source reader', () => {
  let dir: string;
  const write = (rel: string, text: string) => {
    mkdirSync(path.dirname(path.join(dir, rel)), { recursive: true });
    writeFileSync(path.join(dir, rel), text);
  };

  beforeAll(() => {
    dir = mkdtempSync(path.join(os.tmpdir(), 'source-texts-'));
    write(
      'lib/errors.ts',
      `export enum ECode { Gone = 'gone' }
export const ERROR_TEXTS = { [ECode.Gone]: 'It is gone.', late: 'Too late.' };`,
    );
    write(
      'components/Screen.tsx',
      `import { t } from '@/lib/i18n';
import { ERROR_TEXTS } from '@/lib/errors';
const K = 'screen';
const tr = (key: string, fallback: string) => t(\`settings:\${key}\`, fallback);
export const TABS = [{ key: 'tabs.a', label: 'A' }, { key: 'tabs.b', label: 'B' }];
export function Screen({ code, tab, n }: { code: keyof typeof ERROR_TEXTS; tab: { key: string; label: string }; n: number }) {
  return [
    t(\`\${K}.title\`, 'Title'),
    t('profile:hello', 'Hello {{name}}', { name: 'x' }),
    t('screen.items', { count: n, defaultValue: '{{count}} items' }),
    tr('choice', 'Your choice'),
    t(\`errors.\${code}\`, ERROR_TEXTS[code]),
    t(tab.key, tab.label),
    t(\`screen.\${code}\`, 'Mystery'),
    t('screen.title', 'Another title'),
  ];
}
export const ignored = (key: string, fallback: string) => t(key, fallback);`,
    );
    write('components/Screen.test.tsx', `t('only.inTests', 'Not shown')`);
  });
  afterAll(() => rmSync(dir, { recursive: true, force: true }));

  it('reads constants, wrappers, tables, plurals and known sets, and reports what it cannot read', () => {
    const tabs: KnownSet = {
      file: 'components/Screen.tsx',
      calls: ['t(tab.key, tab.label)'],
      collect: () => [
        { key: 'tabs.a', english: 'A', plural: false },
        { key: 'tabs.b', english: 'B', plural: false },
      ],
    };
    const unused: KnownSet = { file: 'components/Gone.tsx', calls: ['t(x, y)'], collect: () => [] };
    const result = extractSourceTexts(dir, [tabs, unused]);
    const seen = Object.fromEntries([...result.texts.entries()].map(([id, text]) => [id, [text.english, text.plural]]));
    expect(seen).toEqual({
      'translation:screen.title': ['Title', false],
      'profile:hello': ['Hello {{name}}', false],
      'translation:screen.items': ['{{count}} items', true],
      'settings:choice': ['Your choice', false],
      'translation:errors.gone': ['It is gone.', false],
      'translation:errors.late': ['Too late.', false],
      'translation:tabs.a': ['A', false],
      'translation:tabs.b': ['B', false],
    });
    expect(result.unresolved).toEqual(['components/Screen.tsx:14: t(`screen.${code}`, \'Mystery\')']);
    expect(result.staleSets).toEqual(['components/Gone.tsx: t(x, y)']);
    expect(result.conflicts).toEqual([expect.stringContaining('translation:screen.title: "Title"')]);
  });

  it('checks a table against the texts: missing keys, plural forms, placeholders and English drift', () => {
    const result = extractSourceTexts(dir, []);
    const en = { translation: { screen: { title: 'Title', items_one: 'One item', items_other: '{{count}} items' } }, profile: { hello: 'Hi {{name}}' } };
    const de = { translation: { screen: { title: 'Titel', items_one: 'Ein Eintrag', items_other: '{{count}} Einträge' } }, profile: { hello: 'Hallo {{nom}}' } };
    const ja = { translation: { screen: { title: 'タイトル', items_other: '{{count}} 件' } }, profile: { hello: 'こんにちは、{{name}} さん' } };
    const resources = buildResources({ en, de, es: {}, fr: {}, ja, 'zh-CN': {}, 'zh-TW': {} });
    const missing = missingTexts(result, resources);
    expect(missing.en).toEqual(['settings:choice', 'translation:errors.gone', 'translation:errors.late']);
    expect(missing.ja).toEqual(missing.en);
    expect(missing.fr).toEqual(expect.arrayContaining(['translation:screen.items_one', 'translation:screen.items_many', 'translation:screen.items_other']));
    expect(placeholderMismatches(result, resources)).toEqual({ de: ['profile:hello has {{nom}} but English has {{name}}'] });
    expect(englishDrift(result, resources)).toEqual([expect.stringMatching(/^profile:hello: table "Hi \{\{name\}\}", code "Hello \{\{name\}\}"/)]);
  });
});
