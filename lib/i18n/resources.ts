import type { Locale } from 'date-fns';
import type { Resource, ResourceLanguage } from 'i18next';
import { FALLBACK_LANGUAGE, namespaces, supportedLanguages, type Namespace, type SupportedLanguage } from './config';
import { registerDateFnsLocale } from './dates';
import englishTables from './locales/en';

export type Tables = Partial<Record<Namespace, Record<string, unknown>>>;

// One text table per language and namespace (locales/<language>/<namespace>.json, gathered by the language's
// index.ts); a namespace without a table is empty. English ships with the first script, as the fall-back of every
// other language; the others are chunks of their own, fetched when their language is first used.
export { englishTables };

type Loaded = { default: Tables; dateLocale?: Locale };

const loaders: Record<SupportedLanguage, () => Promise<Loaded>> = {
  en: async () => ({ default: englishTables }),
  de: () => import('./locales/de'),
  es: () => import('./locales/es'),
  fr: () => import('./locales/fr'),
  ja: () => import('./locales/ja'),
  'zh-CN': () => import('./locales/zh-CN'),
  'zh-TW': () => import('./locales/zh-TW'),
};

/** The resources of one language from its tables, every namespace present. */
export function languageResources(lang: SupportedLanguage, tables: Tables, english: Tables = englishTables): ResourceLanguage {
  const bundle: ResourceLanguage = {};
  for (const ns of namespaces) bundle[ns] = { ...(tables[ns] ?? {}) };
  // The drives section is shown in English everywhere.
  const drives = (english.translation as Record<string, unknown> | undefined)?.drives;
  if (lang !== FALLBACK_LANGUAGE && drives !== undefined) (bundle.translation as Record<string, unknown>).drives = drives;
  return bundle;
}

export function buildResources(source: Record<SupportedLanguage, Tables>): Resource {
  const resources: Resource = {};
  for (const lang of supportedLanguages) resources[lang] = languageResources(lang, source[lang] ?? {}, source[FALLBACK_LANGUAGE]);
  return resources;
}

const loading = new Map<SupportedLanguage, Promise<ResourceLanguage>>();

/** One language's resources, fetched once; a failed fetch is tried again on the next call. */
export function loadLanguageResources(lang: SupportedLanguage): Promise<ResourceLanguage> {
  const known = loading.get(lang);
  if (known) return known;
  const pending = loaders[lang]().then((module: Loaded) => {
    if (module.dateLocale) registerDateFnsLocale(lang, module.dateLocale);
    return languageResources(lang, module.default ?? (module as Tables));
  });
  pending.catch(() => loading.delete(lang));
  loading.set(lang, pending);
  return pending;
}
