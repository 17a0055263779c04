// Compares the locale tables with the texts the code shows (see sourceTexts.ts).
import type { Resource } from 'i18next';

import { FALLBACK_LANGUAGE, supportedLanguages, type SupportedLanguage } from './config';
import { allTables } from './allTables';
import { buildResources } from './resources';
import type { Extraction, SourceText } from './sourceTexts';

export type PerLanguage = Partial<Record<SupportedLanguage, string[]>>;

/** The keys a plural text needs in `lang`: one per plural category of the language. */
export function pluralKeys(key: string, lang: string): string[] {
  return new Intl.PluralRules(lang).resolvedOptions().pluralCategories.map((form) => `${key}_${form}`);
}

export function lookup(resources: Resource, lang: string, ns: string, key: string): unknown {
  let at: unknown = resources[lang]?.[ns];
  for (const part of key.split('.')) {
    if (at === null || typeof at !== 'object') return undefined;
    at = (at as Record<string, unknown>)[part];
  }
  return at;
}

/** Every table key a text needs in `lang`. */
function neededKeys(text: SourceText, lang: string): string[] {
  return text.plural ? pluralKeys(text.key, lang) : [text.key];
}

const PLACEHOLDER = /\{\{\s*([^}\s,]+)[^}]*\}\}/g;

export function placeholders(text: string): string[] {
  return [...new Set([...text.matchAll(PLACEHOLDER)].map((m) => m[1]))].sort();
}

/** Per language, "ns:key" of every text without a table entry. */
export function missingTexts(extraction: Extraction, resources: Resource = buildResources(allTables)): PerLanguage {
  const out: PerLanguage = {};
  for (const lang of supportedLanguages) {
    const missing: string[] = [];
    for (const text of extraction.texts.values()) {
      for (const key of neededKeys(text, lang)) {
        if (typeof lookup(resources, lang, text.ns, key) !== 'string') missing.push(`${text.ns}:${key}`);
      }
    }
    if (missing.length) out[lang] = missing.sort();
  }
  return out;
}

/** Translations whose {{placeholders}} differ from the English table's. A singular form may leave out {{count}}. */
export function placeholderMismatches(extraction: Extraction, resources: Resource = buildResources(allTables)): PerLanguage {
  const out: PerLanguage = {};
  for (const lang of supportedLanguages) {
    if (lang === FALLBACK_LANGUAGE) continue;
    const wrong: string[] = [];
    for (const text of extraction.texts.values()) {
      const english = placeholders(text.english);
      for (const key of neededKeys(text, lang)) {
        const translated = lookup(resources, lang, text.ns, key);
        if (typeof translated !== 'string') continue;
        const got = placeholders(translated);
        const expected = text.plural && !got.includes('count') ? english.filter((name) => name !== 'count') : english;
        if (got.join() !== expected.join()) wrong.push(`${text.ns}:${key} has {{${got.join('}}, {{')}}} but English has {{${expected.join('}}, {{')}}}`);
      }
    }
    if (wrong.length) out[lang] = wrong;
  }
  return out;
}

/** English table texts that are not the default the code passes (for plurals: the "other" form). */
export function englishDrift(extraction: Extraction, resources: Resource = buildResources(allTables)): string[] {
  const out: string[] = [];
  for (const text of extraction.texts.values()) {
    const key = text.plural ? `${text.key}_other` : text.key;
    const table = lookup(resources, FALLBACK_LANGUAGE, text.ns, key);
    if (typeof table === 'string' && table !== text.english) out.push(`${text.ns}:${key}: table "${table}", code "${text.english}" (${text.sites[0]})`);
  }
  return out;
}
