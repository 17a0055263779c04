import { FALLBACK_LANGUAGE, isSupportedLanguage, type SupportedLanguage } from './config';

export interface DeviceLocale {
  languageTag?: string | null;
  languageCode?: string | null;
}

type LocaleSource = () => DeviceLocale[];

let localeSource: LocaleSource | null = null;

function platformLocales(): DeviceLocale[] {
  if (!localeSource) {
    // Loaded on first use so that pages which never ask do not pay for it.
    // eslint-disable-next-line @typescript-eslint/no-require-imports
    const localization = require('expo-localization') as { getLocales: () => DeviceLocale[] };
    localeSource = () => localization.getLocales();
  }
  return localeSource();
}

/** Picks a supported language from a device locale. */
export function pickSupportedLanguage(locale: DeviceLocale | undefined): SupportedLanguage {
  const tag = locale?.languageTag ?? '';
  const code = (locale?.languageCode ?? tag.split('-')[0] ?? '').toLowerCase();
  if (isSupportedLanguage(tag)) return tag;
  if (code === 'zh') {
    if (tag.startsWith('zh-Hans') || tag.includes('CN')) return 'zh-CN';
    if (tag.startsWith('zh-Hant') || tag.includes('TW') || tag.includes('HK')) return 'zh-TW';
    return 'zh-CN';
  }
  if (isSupportedLanguage(code)) return code;
  return FALLBACK_LANGUAGE;
}

/** The device's first locale as a supported language code; never fails. */
export function resolveDeviceLocale(): SupportedLanguage {
  try {
    return pickSupportedLanguage(platformLocales()[0]);
  } catch {
    return FALLBACK_LANGUAGE;
  }
}

/** Replaces the platform source (tests, hosts without the module). */
export function setDeviceLocaleSource(source: LocaleSource | null): void {
  localeSource = source;
}
