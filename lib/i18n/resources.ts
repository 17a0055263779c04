import type { Resource, ResourceLanguage } from 'i18next';
import { FALLBACK_LANGUAGE, namespaces, supportedLanguages, type Namespace, type SupportedLanguage } from './config';

type Tables = Partial<Record<Namespace, Record<string, unknown>>>;

// One text table per language and namespace; a namespace without a table is empty.
const tables: Record<SupportedLanguage, Tables> = {
  en: { translation: require('./locales/en/translation.json') },
  de: { translation: require('./locales/de/translation.json') },
  es: { translation: require('./locales/es/translation.json') },
  fr: { translation: require('./locales/fr/translation.json') },
  ja: { translation: require('./locales/ja/translation.json') },
  'zh-CN': { translation: require('./locales/zh-CN/translation.json') },
  'zh-TW': { translation: require('./locales/zh-TW/translation.json') },
};

export function buildResources(source: Record<SupportedLanguage, Tables> = tables): Resource {
  const english = source[FALLBACK_LANGUAGE];
  const resources: Resource = {};
  for (const lang of supportedLanguages) {
    const bundle: ResourceLanguage = {};
    for (const ns of namespaces) {
      bundle[ns] = { ...(source[lang]?.[ns] ?? {}) };
    }
    // The drives section is shown in English everywhere.
    const drives = (english.translation as Record<string, unknown> | undefined)?.drives;
    if (lang !== FALLBACK_LANGUAGE && drives !== undefined) {
      (bundle.translation as Record<string, unknown>).drives = drives;
    }
    resources[lang] = bundle;
  }
  return resources;
}
