import i18next, { type BackendModule, type TOptions } from 'i18next';
import { initReactI18next } from 'react-i18next';
import { proxy, useSnapshot } from 'valtio';
import { DEFAULT_NAMESPACE, FALLBACK_LANGUAGE, isSupportedLanguage, namespaces, supportedLanguages, type SupportedLanguage } from './config';
import { englishTables, languageResources, loadLanguageResources } from './resources';
import { resolveDeviceLocale } from './resolveDeviceLocale';
import { getStoredLanguage } from './storedLanguage';

export const i18n = i18next;

/** The language to start with: a stored supported code, else the device's. */
export function initialLanguage(): SupportedLanguage {
  const stored = getStoredLanguage();
  return isSupportedLanguage(stored) ? stored : resolveDeviceLocale();
}

// Reads a language's namespaces from its table chunk (fetched once for all of them).
const tableBackend: BackendModule = {
  type: 'backend',
  init: () => undefined,
  read(language, namespace, callback) {
    if (!isSupportedLanguage(language)) return callback(null, {});
    loadLanguageResources(language).then(
      (resources) => callback(null, resources[namespace] ?? {}),
      (error) => callback(error, false),
    );
  },
};

/** Whether the start language's texts are in, so that the first screen is drawn translated. */
export const i18nStatus = proxy({ ready: false });

export function useI18nReady(): boolean {
  return useSnapshot(i18nStatus, { sync: true }).ready;
}

export const i18nInitPromise = i18n
  .use(tableBackend)
  .use(initReactI18next)
  .init({
  // English is there at once; another start language arrives before i18nStatus.ready.
  resources: { [FALLBACK_LANGUAGE]: languageResources(FALLBACK_LANGUAGE, englishTables) },
  partialBundledLanguages: true,
  lng: initialLanguage(),
  fallbackLng: FALLBACK_LANGUAGE,
  supportedLngs: [...supportedLanguages],
  load: 'currentOnly',
  ns: [...namespaces],
  defaultNS: DEFAULT_NAMESPACE,
  interpolation: { escapeValue: false },
  returnNull: false,
  react: { useSuspense: false },
  initAsync: false,
})
  .finally(() => {
    i18nStatus.ready = true;
  });

/** Translate `key` (optionally "namespace:key"), showing `defaultValue` when the key is missing. */
export function t(key: string, defaultValue?: string, options?: TOptions): string {
  return i18n.t(key, { ...(options ?? {}), defaultValue: defaultValue ?? options?.defaultValue }) as string;
}
