import i18next, { type TOptions } from 'i18next';
import { initReactI18next } from 'react-i18next';
import { DEFAULT_NAMESPACE, FALLBACK_LANGUAGE, isSupportedLanguage, namespaces, supportedLanguages, type SupportedLanguage } from './config';
import { buildResources } from './resources';
import { resolveDeviceLocale } from './resolveDeviceLocale';
import { getStoredLanguage } from './storedLanguage';

export const i18n = i18next;

/** The language to start with: a stored supported code, else the device's. */
export function initialLanguage(): SupportedLanguage {
  const stored = getStoredLanguage();
  return isSupportedLanguage(stored) ? stored : resolveDeviceLocale();
}

export const i18nInitPromise = i18n.use(initReactI18next).init({
  resources: buildResources(),
  lng: initialLanguage(),
  fallbackLng: FALLBACK_LANGUAGE,
  supportedLngs: [...supportedLanguages],
  load: 'currentOnly',
  ns: [...namespaces],
  defaultNS: DEFAULT_NAMESPACE,
  interpolation: { escapeValue: false },
  returnNull: false,
  react: { useSuspense: false },
  // Resources are bundled: initialise synchronously so the first render is translated.
  initAsync: false,
});

/** Translate `key` (optionally "namespace:key"), showing `defaultValue` when the key is missing. */
export function t(key: string, defaultValue?: string, options?: TOptions): string {
  return i18n.t(key, { ...(options ?? {}), defaultValue: defaultValue ?? options?.defaultValue }) as string;
}
