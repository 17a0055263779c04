import cronstrue from 'cronstrue';
import 'cronstrue/locales/de';
import 'cronstrue/locales/es';
import 'cronstrue/locales/fr';
import 'cronstrue/locales/ja';
import 'cronstrue/locales/zh_CN';
import 'cronstrue/locales/zh_TW';

// The editor's repeat presets and the five-field cron text they stand for. Only a text of exactly a preset's form
// opens as that preset; anything else (lists, ranges other than 1-5, steps, a month) opens as Custom so that
// nothing the user wrote is silently rewritten.

export type CronPreset = 'daily' | 'weekdays' | 'weekly' | 'monthly';

export interface CronPresetValue {
  preset: CronPreset;
  hour: number;
  minute: number;
  /** Weekly: 0 (Sunday) to 6. */
  weekday?: number;
  /** Monthly: 1 to 31. */
  monthDay?: number;
}

export const DEFAULT_PRESET_HOUR = 9;
export const DEFAULT_PRESET_MINUTE = 0;

export function encodeCronPreset(value: CronPresetValue): string {
  const dayOfMonth = value.preset === 'monthly' ? String(value.monthDay ?? 1) : '*';
  const dayOfWeek = value.preset === 'weekdays' ? '1-5' : value.preset === 'weekly' ? String(value.weekday ?? 1) : '*';
  return [String(value.minute), String(value.hour), dayOfMonth, '*', dayOfWeek].join(' ');
}

const NUMBER = /^(0|[1-9][0-9]?)$/;

function field(text: string, max: number, min = 0): number | undefined {
  if (!NUMBER.test(text)) return undefined;
  const value = Number(text);
  return value >= min && value <= max ? value : undefined;
}

/** The preset a cron text opens as, or undefined for Custom. */
export function decodeCronPreset(cron: string | null | undefined): CronPresetValue | undefined {
  if (typeof cron !== 'string') return undefined;
  const parts = cron.trim().split(/\s+/);
  if (parts.length !== 5) return undefined;
  const [minuteText, hourText, dayOfMonth, month, dayOfWeek] = parts;
  const minute = field(minuteText, 59);
  const hour = field(hourText, 23);
  if (minute === undefined || hour === undefined || month !== '*') return undefined;
  if (dayOfMonth === '*') {
    if (dayOfWeek === '*') return { preset: 'daily', hour, minute };
    if (dayOfWeek === '1-5') return { preset: 'weekdays', hour, minute };
    const weekday = field(dayOfWeek, 6);
    return weekday === undefined ? undefined : { preset: 'weekly', hour, minute, weekday };
  }
  const monthDay = field(dayOfMonth, 31, 1);
  return monthDay !== undefined && dayOfWeek === '*' ? { preset: 'monthly', hour, minute, monthDay } : undefined;
}

const CRON_LOCALES = ['en', 'de', 'es', 'fr', 'ja', 'zh_CN', 'zh_TW'] as const;
export type CronLocale = (typeof CRON_LOCALES)[number];

/** The words table for a language tag: the exact language, else its primary subtag, else English. */
export function cronLocaleFor(language: string | null | undefined): CronLocale {
  const tag = (language ?? '').trim().replace(/_/g, '-');
  if (!tag) return 'en';
  const [primary, ...rest] = tag.split('-');
  const lower = primary.toLowerCase();
  if (lower === 'zh') {
    const region = rest.map((part) => part.toUpperCase());
    // Traditional script, or the regions that write it, read the zh_TW table.
    if (region.includes('HANT') || region.includes('TW') || region.includes('HK') || region.includes('MO')) return 'zh_TW';
    return 'zh_CN';
  }
  return (CRON_LOCALES as readonly string[]).includes(lower) ? (lower as CronLocale) : 'en';
}

/** A cron text in words, in the given language; undefined when the text is not a cron the library can read. */
export function describeCron(cron: string, language?: string | null, use24HourTime = true): string | undefined {
  try {
    return cronstrue.toString(cron, { locale: cronLocaleFor(language), use24HourTimeFormat: use24HourTime, throwExceptionOnParseError: true, verbose: false });
  } catch {
    return undefined;
  }
}
