// Older import path of the translation function.
export { t } from './i18n';
