export const supportedLanguages = ['en', 'de', 'es', 'fr', 'ja', 'zh-CN', 'zh-TW'] as const;
export type SupportedLanguage = (typeof supportedLanguages)[number];

export const FALLBACK_LANGUAGE: SupportedLanguage = 'en';
export const FOLLOW_DEVICE = 'follow-device';
export type LanguagePreference = SupportedLanguage | typeof FOLLOW_DEVICE;

export const DEFAULT_NAMESPACE = 'translation';
export const namespaces = [
  'allReplies',
  'app',
  'billing',
  'bookmarks',
  'chats',
  'connectors',
  'contacts',
  'fileSystem',
  'jobs',
  'live',
  'members',
  'messages',
  'notifications',
  'profile',
  'rooms',
  'search',
  'settings',
  'sharing',
  'translation',
  'workspaces',
  'workspaceSettings',
] as const;
export type Namespace = (typeof namespaces)[number];

export function isSupportedLanguage(code: unknown): code is SupportedLanguage {
  return typeof code === 'string' && (supportedLanguages as readonly string[]).includes(code);
}
