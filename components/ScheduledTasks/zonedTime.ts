// Local wall-clock times in a named time zone, from the platform's own zone data (Intl).

export interface WallTime {
  year: number;
  month: number; // 1-12
  day: number;
  hour: number;
  minute: number;
}

const formatters = new Map<string, Intl.DateTimeFormat>();

function formatterFor(timeZone: string): Intl.DateTimeFormat {
  let f = formatters.get(timeZone);
  if (!f) {
    f = new Intl.DateTimeFormat('en-US', {
      timeZone,
      hourCycle: 'h23',
      year: 'numeric',
      month: '2-digit',
      day: '2-digit',
      hour: '2-digit',
      minute: '2-digit',
      second: '2-digit',
    });
    formatters.set(timeZone, f);
  }
  return f;
}

/** Whether the platform knows the IANA name. */
export function isValidTimeZone(timeZone: string): boolean {
  if (!timeZone || !timeZone.trim()) return false;
  try {
    formatterFor(timeZone.trim());
    return true;
  } catch {
    return false;
  }
}

export { deviceTimeZone } from '@/lib/scheduled-tasks';

/** The wall clock of an instant in a zone. */
export function wallTimeAt(instant: Date, timeZone: string): WallTime {
  const parts = formatterFor(timeZone).formatToParts(instant);
  const get = (type: string) => Number(parts.find((p) => p.type === type)?.value ?? 0);
  return { year: get('year'), month: get('month'), day: get('day'), hour: get('hour') % 24, minute: get('minute') };
}

const asUtc = (w: WallTime) => Date.UTC(w.year, w.month - 1, w.day, w.hour, w.minute);
const sameWall = (a: WallTime, b: WallTime) => a.year === b.year && a.month === b.month && a.day === b.day && a.hour === b.hour && a.minute === b.minute;

/**
 * The instant at which the zone's clock shows `wall`, or null when that local time does not exist there (the hour
 * skipped when clocks go forward) or the zone is unknown. A time that occurs twice takes the earlier one.
 */
export function instantOfWallTime(wall: WallTime, timeZone: string): Date | null {
  if (!isValidTimeZone(timeZone)) return null;
  const target = asUtc(wall);
  if (Number.isNaN(target)) return null;
  // Try the offsets in force a day either side; one of them lands on the wall time if it exists.
  const offsets = new Set<number>();
  for (const probe of [target - 86400000, target, target + 86400000]) {
    offsets.add(asUtc(wallTimeAt(new Date(probe), timeZone)) - probe);
  }
  const candidates = [...offsets].map((offset) => new Date(target - offset)).filter((d) => sameWall(wallTimeAt(d, timeZone), wall));
  if (candidates.length === 0) return null;
  return candidates.sort((a, b) => a.getTime() - b.getTime())[0];
}

const pad = (n: number) => String(n).padStart(2, '0');

/** "YYYY-MM-DDTHH:mm", the form of a date-time field. */
export function formatWallTime(w: WallTime): string {
  return `${w.year}-${pad(w.month)}-${pad(w.day)}T${pad(w.hour)}:${pad(w.minute)}`;
}

/** A date-time field's text as a wall time; null when it is not a real date and time. */
export function parseWallTime(text: string): WallTime | null {
  const m = /^(\d{4})-(\d{2})-(\d{2})[T ](\d{2}):(\d{2})$/.exec(text.trim());
  if (!m) return null;
  const w = { year: +m[1], month: +m[2], day: +m[3], hour: +m[4], minute: +m[5] };
  const check = new Date(Date.UTC(w.year, w.month - 1, w.day, w.hour, w.minute));
  if (check.getUTCMonth() !== w.month - 1 || check.getUTCDate() !== w.day || w.hour > 23 || w.minute > 59) return null;
  return w;
}

/** "HH:mm" as hour and minute; null when it is not a time of day. */
export function parseTimeOfDay(text: string): { hour: number; minute: number } | null {
  const m = /^(\d{1,2}):(\d{2})$/.exec(text.trim());
  if (!m) return null;
  const hour = +m[1];
  const minute = +m[2];
  return hour <= 23 && minute <= 59 ? { hour, minute } : null;
}

export const formatTimeOfDay = (hour: number, minute: number) => `${pad(hour)}:${pad(minute)}`;

/** A date-time field's text for an instant, in the zone (a fallback of UTC when the zone is unknown). */
export function wallTextOf(instant: Date, timeZone: string): string {
  return formatWallTime(wallTimeAt(instant, isValidTimeZone(timeZone) ? timeZone : 'UTC'));
}
