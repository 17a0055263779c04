// One module per function: the package's index pulls in all of date-fns, and everything this module ships is in
// the chunk that every page loads.
import type { Locale } from 'date-fns';
import { format } from 'date-fns/format';
import { formatDistanceToNowStrict } from 'date-fns/formatDistanceToNowStrict';
import { isSameDay as dfIsSameDay } from 'date-fns/isSameDay';
import { isSameWeek } from 'date-fns/isSameWeek';
import { isSameYear } from 'date-fns/isSameYear';
import { isValid } from 'date-fns/isValid';
import { enUS } from 'date-fns/locale/en-US';

export type TimestampInput = string | number | Date;

export interface DatetimeCopy {
  today: string;
  yesterday: string;
  justNow: string;
  dateAtTime: (date: string, time: string) => string;
}

export const DEFAULT_DATETIME_COPY: DatetimeCopy = {
  today: 'Today',
  yesterday: 'Yesterday',
  justNow: 'Just now',
  dateAtTime: (date, time) => `${date} at ${time}`,
};

// US English ships with the first script; every other language brings its date locale in its own chunk, registered
// when that language is loaded.
const DATE_FNS_LOCALES: Record<string, Locale> = { en: enUS };

export function registerDateFnsLocale(code: string, locale: Locale): void {
  DATE_FNS_LOCALES[code] = locale;
}

export function getDateFnsLocale(code: string | null | undefined): Locale {
  return (code && DATE_FNS_LOCALES[code]) || enUS;
}

const WEEK = { weekStartsOn: 0 as const };

function toDate(input: TimestampInput): Date {
  return input instanceof Date ? input : new Date(input);
}

/** Runs a formatter; on failure logs and hands the input back. */
function safely(input: TimestampInput, fn: (d: Date) => string): string {
  try {
    const d = toDate(input);
    if (!isValid(d)) throw new RangeError('Invalid time value');
    return fn(d);
  } catch (err) {
    console.error('Could not format timestamp', input, err);
    return typeof input === 'string' ? input : String(input);
  }
}

type Age = 'today' | 'week' | 'year' | 'older';

function ageOf(d: Date, now: Date): Age {
  if (dfIsSameDay(d, now)) return 'today';
  if (isSameWeek(d, now, WEEK)) return 'week';
  if (isSameYear(d, now)) return 'year';
  return 'older';
}

/** Formats by how old the timestamp is; a string is a date-fns pattern, a function builds the text. */
function byAge(
  ts: TimestampInput,
  locale: Locale,
  now: Date,
  rule: Record<Age, string | ((d: Date) => string)>,
): string {
  return safely(ts, (d) => {
    const pick = rule[ageOf(d, now)];
    return typeof pick === 'function' ? pick(d) : format(d, pick, { locale });
  });
}

export function formatTimestamp(ts: TimestampInput, locale: Locale = enUS, now: Date = new Date()): string {
  return byAge(ts, locale, now, { today: 'p', week: 'EEEE', year: 'MMM do', older: 'MMM yyyy' });
}

export function formatTimestampToRelative(
  ts: TimestampInput,
  locale: Locale = enUS,
  copy: DatetimeCopy = DEFAULT_DATETIME_COPY,
  now: Date = new Date(),
): string {
  const today = (d: Date) => (Math.abs(now.getTime() - d.getTime()) < 60000 ? copy.justNow : format(d, 'p', { locale }));
  return byAge(ts, locale, now, { today, week: 'EEEE', year: 'MMM do', older: 'MMM do, yyyy' });
}

export function formatTimestampToDateAndTime(
  ts: TimestampInput,
  locale: Locale = enUS,
  copy: DatetimeCopy = DEFAULT_DATETIME_COPY,
  now: Date = new Date(),
): string {
  const joined = (pattern: string | null) => (d: Date) =>
    copy.dateAtTime(pattern === null ? copy.today : format(d, pattern, { locale }), format(d, 'p', { locale }));
  return byAge(ts, locale, now, { today: joined(null), week: joined('EEEE'), year: joined('MMM do'), older: joined('MMM do, yyyy') });
}

export function formatTimestampToTime(ts: TimestampInput, locale: Locale = enUS): string {
  return safely(ts, (d) => format(d, 'p', { locale }));
}

export function formatTimestampToDateLabel(
  ts: TimestampInput,
  locale: Locale = enUS,
  copy: DatetimeCopy = DEFAULT_DATETIME_COPY,
  now: Date = new Date(),
): string {
  return safely(ts, (d) => {
    if (dfIsSameDay(d, now)) return copy.today;
    if (isYesterdayOf(d, now)) return copy.yesterday;
    if (isSameYear(d, now)) return format(d, 'EEEE, MMMM do', { locale });
    return format(d, 'MMMM do, yyyy', { locale });
  });
}

function isYesterdayOf(d: Date, now: Date): boolean {
  const y = new Date(now);
  y.setDate(y.getDate() - 1);
  return dfIsSameDay(d, y);
}

export function formatTimestampToDistance(ts: TimestampInput, locale: Locale = enUS): string {
  return safely(ts, (d) => formatDistanceToNowStrict(d, { addSuffix: true, locale }));
}

export function formatTimestampToShortDateAndTime(ts: TimestampInput, locale: Locale = enUS): string {
  return safely(ts, (d) => format(d, 'MMM d, h:mm a', { locale }));
}

export function formatDate(value: TimestampInput | null | undefined, locale: Locale = enUS): string {
  if (value === null || value === undefined) return '';
  const d = toDate(value);
  if (!isValid(d)) return '';
  return formatTimestamp(d.toISOString(), locale);
}

export function isSameDay(a: TimestampInput, b: TimestampInput): boolean {
  return dfIsSameDay(toDate(a), toDate(b));
}

export function generateTimestamp(): string {
  return new Date().toISOString().replace('Z', '+00:00');
}
