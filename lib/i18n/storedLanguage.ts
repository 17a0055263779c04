import { getUserItem, setUserItem, LANGUAGE } from '@/lib/storage';
import type { LanguagePreference } from './config';

/** The user's stored language preference (a code or "follow-device"), or nothing. */
export function getStoredLanguage(): string | undefined {
  try {
    const value = getUserItem<string>(LANGUAGE);
    return typeof value === 'string' ? value : undefined;
  } catch {
    return undefined;
  }
}

export function setStoredLanguage(value: LanguagePreference): void {
  try {
    setUserItem(LANGUAGE, value);
  } catch {
    // no signed-in user: nothing to keep
  }
}
