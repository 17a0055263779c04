// Writes the English tables from the code's defaults and lists, per language, the keys still to translate.
// Run from the repository root: npx tsx lib/i18n/writeEnglishTables.ts
import { existsSync, mkdirSync, readdirSync, readFileSync, writeFileSync } from 'node:fs';
import path from 'node:path';

import { FALLBACK_LANGUAGE, supportedLanguages, type SupportedLanguage } from './config';
import { buildResources } from './resources';
import { extractSourceTexts, type SourceText } from './sourceTexts';
import { missingTexts, pluralKeys } from './tableCheck';

type Tree = { [key: string]: string | Tree };

function setPath(tree: Tree, dotted: string, value: string): void {
  const parts = dotted.split('.');
  let at = tree;
  for (const part of parts.slice(0, -1)) {
    const next = at[part];
    if (typeof next === 'string') throw new Error(`${dotted}: "${part}" is already a text`);
    at = (at[part] ??= {}) as Tree;
  }
  at[parts[parts.length - 1]] = value;
}

function getPath(tree: Tree, dotted: string): string | Tree | undefined {
  let at: string | Tree | undefined = tree;
  for (const part of dotted.split('.')) at = typeof at === 'object' ? at[part] : undefined;
  return at;
}

function sortTree(tree: Tree): Tree {
  const out: Tree = {};
  for (const key of Object.keys(tree).sort()) {
    const v = tree[key];
    out[key] = typeof v === 'string' ? v : sortTree(v);
  }
  return out;
}

const root = path.resolve(__dirname, '..', '..');
const localesDir = path.join(__dirname, 'locales');
const extraction = extractSourceTexts(root);
for (const problem of [...extraction.unresolved, ...extraction.staleSets, ...extraction.conflicts]) console.error(`! ${problem}`);

const byNs = new Map<string, SourceText[]>();
for (const text of extraction.texts.values()) byNs.set(text.ns, [...(byNs.get(text.ns) ?? []), text]);

for (const [ns, texts] of byNs) {
  const file = path.join(localesDir, FALLBACK_LANGUAGE, `${ns}.json`);
  if (!existsSync(file)) console.log(`new namespace "${ns}": add ${ns}.json for every language and list it in each language's locales/<lang>/index.ts`);
  const old: Tree = existsSync(file) ? JSON.parse(readFileSync(file, 'utf8')) : {};
  const tree: Tree = {};
  // The drives section is kept by hand: it is shown in English everywhere.
  if (ns === 'translation' && old.drives !== undefined) tree.drives = old.drives;
  for (const text of texts) {
    if (!text.plural) {
      setPath(tree, text.key, text.english);
      continue;
    }
    // The code's default is the "other" form; a singular already written by hand stays.
    for (const key of pluralKeys(text.key, FALLBACK_LANGUAGE)) {
      const kept = getPath(old, key);
      setPath(tree, key, key.endsWith('_other') || typeof kept !== 'string' ? text.english : kept);
    }
  }
  mkdirSync(path.dirname(file), { recursive: true });
  writeFileSync(file, `${JSON.stringify(sortTree(tree), null, 2)}\n`);
}

// Read back from disk: the tables loaded at start-up predate what was just written.
const onDisk = Object.fromEntries(
  supportedLanguages.map((lang) => {
    const dir = path.join(localesDir, lang);
    const files = existsSync(dir) ? readdirSync(dir).filter((f) => f.endsWith('.json')) : [];
    return [lang, Object.fromEntries(files.map((f) => [f.replace(/\.json$/, ''), JSON.parse(readFileSync(path.join(dir, f), 'utf8'))]))];
  }),
) as Parameters<typeof buildResources>[0] & Record<SupportedLanguage, object>;
const missing = missingTexts(extraction, buildResources(onDisk));
for (const lang of supportedLanguages) {
  const keys = missing[lang] ?? [];
  if (keys.length) console.log(`${lang}: ${keys.length} missing\n  ${keys.join('\n  ')}`);
}
