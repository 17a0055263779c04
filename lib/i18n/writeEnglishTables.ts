// Writes the English tables from the code's defaults and lists, per language, the keys still to translate.
// Run from the repository root: npx tsx lib/i18n/writeEnglishTables.ts
import { existsSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import path from 'node:path';

import { FALLBACK_LANGUAGE, supportedLanguages } from './config';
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
  const old: Tree = existsSync(file) ? JSON.parse(readFileSync(file, 'utf8')) : {};
  const tree: Tree = {};
  // The drives section is kept by hand: it is shown in English everywhere.
  if (ns === 'translation' && old.drives !== undefined) tree.drives = old.drives;
  for (const text of texts) {
    if (text.plural) for (const key of pluralKeys(text.key, FALLBACK_LANGUAGE)) setPath(tree, key, text.english);
    else setPath(tree, text.key, text.english);
  }
  mkdirSync(path.dirname(file), { recursive: true });
  writeFileSync(file, `${JSON.stringify(sortTree(tree), null, 2)}\n`);
}

const missing = missingTexts(extraction);
for (const lang of supportedLanguages) {
  const keys = missing[lang] ?? [];
  if (keys.length) console.log(`${lang}: ${keys.length} missing\n  ${keys.join('\n  ')}`);
}
