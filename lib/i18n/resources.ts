import type { Resource, ResourceLanguage } from 'i18next';
import { FALLBACK_LANGUAGE, namespaces, supportedLanguages, type Namespace, type SupportedLanguage } from './config';

type Tables = Partial<Record<Namespace, Record<string, unknown>>>;

// One text table per language and namespace (locales/<language>/<namespace>.json); a namespace without a table is
// empty. Requires stay literal so that the bundler packs the tables.
const tables: Record<SupportedLanguage, Tables> = {
  en: {
    translation: require('./locales/en/translation.json'),
    profile: require('./locales/en/profile.json'),
    rooms: require('./locales/en/rooms.json'),
    settings: require('./locales/en/settings.json'),
  },
  de: {
    translation: require('./locales/de/translation.json'),
    profile: require('./locales/de/profile.json'),
    rooms: require('./locales/de/rooms.json'),
    settings: require('./locales/de/settings.json'),
  },
  es: {
    translation: require('./locales/es/translation.json'),
    profile: require('./locales/es/profile.json'),
    rooms: require('./locales/es/rooms.json'),
    settings: require('./locales/es/settings.json'),
  },
  fr: {
    translation: require('./locales/fr/translation.json'),
    profile: require('./locales/fr/profile.json'),
    rooms: require('./locales/fr/rooms.json'),
    settings: require('./locales/fr/settings.json'),
  },
  ja: {
    translation: require('./locales/ja/translation.json'),
    profile: require('./locales/ja/profile.json'),
    rooms: require('./locales/ja/rooms.json'),
    settings: require('./locales/ja/settings.json'),
  },
  'zh-CN': {
    translation: require('./locales/zh-CN/translation.json'),
    profile: require('./locales/zh-CN/profile.json'),
    rooms: require('./locales/zh-CN/rooms.json'),
    settings: require('./locales/zh-CN/settings.json'),
  },
  'zh-TW': {
    translation: require('./locales/zh-TW/translation.json'),
    profile: require('./locales/zh-TW/profile.json'),
    rooms: require('./locales/zh-TW/rooms.json'),
    settings: require('./locales/zh-TW/settings.json'),
  },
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
