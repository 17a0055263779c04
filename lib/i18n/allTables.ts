// Every language's tables at once, for the checks and tools that compare them (the client fetches them one
// language at a time, see resources.ts).
import type { SupportedLanguage } from './config';
import de from './locales/de';
import en from './locales/en';
import es from './locales/es';
import fr from './locales/fr';
import ja from './locales/ja';
import zhCN from './locales/zh-CN';
import zhTW from './locales/zh-TW';
import type { Tables } from './resources';

export const allTables: Record<SupportedLanguage, Tables> = { en, de, es, fr, ja, 'zh-CN': zhCN, 'zh-TW': zhTW };
