export * from './config';
export { i18n, i18nInitPromise, i18nStatus, t, initialLanguage, useI18nReady } from './i18n';
export { resolveDeviceLocale, pickSupportedLanguage, setDeviceLocaleSource, type DeviceLocale } from './resolveDeviceLocale';
export { getStoredLanguage, setStoredLanguage } from './storedLanguage';
export { LanguageProvider, useLanguage, type LanguageContextValue } from './LanguageProvider';
export { useDatetimeFormatters } from './useDatetimeFormatters';
export * from './dates';
export { buildResources } from './resources';
