// When a schedule runs next, in its own time zone: wall-clock times are turned into instants with the zone's offset
// at that moment, so daylight-saving changes keep the local time.

export type ScheduleKind = 'once' | 'interval' | 'cron' | 'calendar';
export type CalendarUnit = 'minutes' | 'hours' | 'days' | 'weeks' | 'months' | 'years';
export const CALENDAR_UNITS: readonly CalendarUnit[] = ['minutes', 'hours', 'days', 'weeks', 'months', 'years'];

export interface Schedule {
  kind: ScheduleKind;
  timezone: string;
  once_at?: string | null;
  interval_seconds?: number | null;
  anchor_at?: string | null;
  cron?: string | null;
  calendar_unit?: CalendarUnit | null;
  calendar_every?: number | null;
  end_at?: string | null;
  max_runs?: number | null;
}

export class ScheduleError extends Error {}

const formatters = new Map<string, Intl.DateTimeFormat>();

function formatter(zone: string): Intl.DateTimeFormat {
  let found = formatters.get(zone);
  if (!found) {
    found = new Intl.DateTimeFormat('en-US', {
      timeZone: zone,
      hourCycle: 'h23',
      year: 'numeric',
      month: 'numeric',
      day: 'numeric',
      hour: 'numeric',
      minute: 'numeric',
      second: 'numeric',
    });
    formatters.set(zone, found);
  }
  return found;
}

export function isTimeZone(zone: unknown): zone is string {
  if (typeof zone !== 'string' || !zone) return false;
  try {
    formatter(zone);
    return true;
  } catch {
    return false;
  }
}

export interface WallTime {
  year: number;
  month: number; // 1-12
  day: number;
  hour: number;
  minute: number;
  second: number;
}

export function wallTime(ms: number, zone: string): WallTime {
  const parts: Record<string, number> = {};
  for (const part of formatter(zone).formatToParts(new Date(ms))) if (part.type !== 'literal') parts[part.type] = Number(part.value);
  return { year: parts.year, month: parts.month, day: parts.day, hour: parts.hour, minute: parts.minute, second: parts.second };
}

function offsetAt(ms: number, zone: string): number {
  const w = wallTime(ms, zone);
  return Date.UTC(w.year, w.month - 1, w.day, w.hour, w.minute, w.second) - Math.floor(ms / 1000) * 1000;
}

/** The instant of a wall-clock time in a zone (a time skipped by a clock change moves forward by the gap). */
export function zonedInstant(year: number, month: number, day: number, hour: number, minute: number, zone: string): number {
  const guess = Date.UTC(year, month - 1, day, hour, minute);
  const first = guess - offsetAt(guess, zone);
  const second = guess - offsetAt(first, zone);
  return second;
}

// Cron: five fields, numbers, "*", lists, ranges and steps; day of week 0-7 with 7 for Sunday.
interface CronSpec {
  minutes: number[];
  hours: number[];
  days: Set<number>;
  months: Set<number>;
  weekdays: Set<number>;
  dayRestricted: boolean;
  weekdayRestricted: boolean;
}

function parseField(text: string, min: number, max: number, name: string): number[] {
  const values = new Set<number>();
  for (const part of text.split(',')) {
    const match = /^(\*|(\d+)(?:-(\d+))?)(?:\/(\d+))?$/.exec(part);
    if (!match) throw new ScheduleError(`The cron ${name} "${text}" is not valid`);
    const step = match[4] ? Number(match[4]) : 1;
    let from = min;
    let to = max;
    if (match[1] !== '*') {
      from = Number(match[2]);
      to = match[3] !== undefined ? Number(match[3]) : match[4] ? max : from;
    }
    if (step < 1 || from < min || to > max || from > to) throw new ScheduleError(`The cron ${name} "${text}" is out of range`);
    for (let v = from; v <= to; v += step) values.add(v);
  }
  return [...values].sort((a, b) => a - b);
}

export function parseCron(cron: string): CronSpec {
  const fields = cron.trim().split(/\s+/);
  if (fields.length !== 5) throw new ScheduleError('A cron schedule has five fields: minute, hour, day of month, month and day of week');
  const [m, h, dom, mon, dow] = fields;
  return {
    minutes: parseField(m, 0, 59, 'minute'),
    hours: parseField(h, 0, 23, 'hour'),
    days: new Set(parseField(dom, 1, 31, 'day of month')),
    months: new Set(parseField(mon, 1, 12, 'month')),
    weekdays: new Set(parseField(dow, 0, 7, 'day of week').map((d) => d % 7)),
    dayRestricted: dom !== '*',
    weekdayRestricted: dow !== '*',
  };
}

function cronDayMatches(spec: CronSpec, year: number, month: number, day: number): boolean {
  if (!spec.months.has(month)) return false;
  const weekday = new Date(Date.UTC(year, month - 1, day)).getUTCDay();
  const dayOk = spec.days.has(day);
  const weekdayOk = spec.weekdays.has(weekday);
  // Both restricted: either one matches, as cron has it.
  if (spec.dayRestricted && spec.weekdayRestricted) return dayOk || weekdayOk;
  return dayOk && weekdayOk;
}

const MAX_CRON_DAYS = 366 * 5;

function nextCron(spec: CronSpec, afterMs: number, zone: string): number | undefined {
  const start = wallTime(afterMs, zone);
  for (let i = 0; i < MAX_CRON_DAYS; i++) {
    const date = new Date(Date.UTC(start.year, start.month - 1, start.day + i));
    const [y, mo, d] = [date.getUTCFullYear(), date.getUTCMonth() + 1, date.getUTCDate()];
    if (!cronDayMatches(spec, y, mo, d)) continue;
    for (const hour of spec.hours) {
      for (const minute of spec.minutes) {
        const at = zonedInstant(y, mo, d, hour, minute, zone);
        if (at > afterMs) return at;
      }
    }
  }
  return undefined;
}

function addCalendar(anchor: WallTime, unit: CalendarUnit, steps: number, zone: string, anchorMs: number): number {
  switch (unit) {
    case 'minutes':
      return anchorMs + steps * 60000;
    case 'hours':
      return anchorMs + steps * 3600000;
    case 'days':
    case 'weeks': {
      const days = unit === 'days' ? steps : steps * 7;
      const date = new Date(Date.UTC(anchor.year, anchor.month - 1, anchor.day + days));
      return zonedInstant(date.getUTCFullYear(), date.getUTCMonth() + 1, date.getUTCDate(), anchor.hour, anchor.minute, zone);
    }
    default: {
      const months = unit === 'months' ? steps : steps * 12;
      const first = new Date(Date.UTC(anchor.year, anchor.month - 1 + months, 1));
      const y = first.getUTCFullYear();
      const mo = first.getUTCMonth() + 1;
      // The 31st in a shorter month falls on its last day.
      const last = new Date(Date.UTC(y, mo, 0)).getUTCDate();
      return zonedInstant(y, mo, Math.min(anchor.day, last), anchor.hour, anchor.minute, zone);
    }
  }
}

function approxUnitMs(unit: CalendarUnit): number {
  return { minutes: 60000, hours: 3600000, days: 86400000, weeks: 604800000, months: 28 * 86400000, years: 365 * 86400000 }[unit];
}

/** Checks a schedule; the message says what is wrong. */
export function validateSchedule(schedule: unknown): Schedule {
  if (!schedule || typeof schedule !== 'object') throw new ScheduleError('A schedule is required');
  const s = schedule as Schedule;
  if (!isTimeZone(s.timezone)) throw new ScheduleError('Choose a valid time zone where the local start time exists.');
  const time = (value: unknown, name: string) => {
    if (typeof value !== 'string' || !Number.isFinite(Date.parse(value))) throw new ScheduleError(`${name} must be a date and time`);
  };
  switch (s.kind) {
    case 'once':
      time(s.once_at, 'once_at');
      break;
    case 'interval':
      if (!Number.isInteger(s.interval_seconds) || (s.interval_seconds as number) < 60) throw new ScheduleError('An interval is a whole number of seconds, at least 60');
      if (s.anchor_at != null) time(s.anchor_at, 'anchor_at');
      break;
    case 'cron':
      if (typeof s.cron !== 'string') throw new ScheduleError('A cron schedule needs its cron text');
      parseCron(s.cron);
      break;
    case 'calendar':
      if (!CALENDAR_UNITS.includes(s.calendar_unit as CalendarUnit)) throw new ScheduleError(`calendar_unit must be one of ${CALENDAR_UNITS.join(', ')}`);
      if (!Number.isInteger(s.calendar_every) || (s.calendar_every as number) < 1 || (s.calendar_every as number) > 366) throw new ScheduleError('A recurrence repeats every 1 to 366 units');
      time(s.anchor_at, 'anchor_at');
      break;
    default:
      throw new ScheduleError('kind must be once, interval, cron or calendar');
  }
  if (s.end_at != null) time(s.end_at, 'end_at');
  if (s.max_runs != null && (!Number.isInteger(s.max_runs) || s.max_runs < 1)) throw new ScheduleError('max_runs is a whole number above 0');
  return s;
}

/**
 * The first run strictly after `afterMs`, or undefined when there is none (a once task that has run, the end
 * reached). `runs` is the number of scheduled runs so far, for `max_runs`.
 */
export function nextRunAfter(schedule: Schedule, afterMs: number, runs = 0, createdMs = afterMs): number | undefined {
  if (schedule.max_runs != null && runs >= schedule.max_runs) return undefined;
  let next: number | undefined;
  switch (schedule.kind) {
    case 'once': {
      const at = Date.parse(schedule.once_at ?? '');
      next = runs === 0 && at > afterMs ? at : undefined;
      break;
    }
    case 'interval': {
      const every = (schedule.interval_seconds ?? 0) * 1000;
      const anchor = schedule.anchor_at ? Date.parse(schedule.anchor_at) : createdMs;
      if (every <= 0) return undefined;
      const k = afterMs < anchor ? 0 : Math.floor((afterMs - anchor) / every) + 1;
      next = anchor + k * every;
      break;
    }
    case 'cron':
      next = nextCron(parseCron(schedule.cron ?? ''), afterMs, schedule.timezone);
      break;
    case 'calendar': {
      const anchorMs = Date.parse(schedule.anchor_at ?? '');
      const unit = schedule.calendar_unit ?? 'days';
      const every = schedule.calendar_every ?? 1;
      const anchor = wallTime(anchorMs, schedule.timezone);
      let k = afterMs < anchorMs ? 0 : Math.max(0, Math.floor((afterMs - anchorMs) / (approxUnitMs(unit) * every)) - 1);
      next = addCalendar(anchor, unit, k * every, schedule.timezone, anchorMs);
      while (next <= afterMs) {
        k += 1;
        next = addCalendar(anchor, unit, k * every, schedule.timezone, anchorMs);
      }
      break;
    }
  }
  if (next === undefined) return undefined;
  const end = schedule.end_at ? Date.parse(schedule.end_at) : NaN;
  return Number.isFinite(end) && next > end ? undefined : next;
}

/** The next `count` runs after `afterMs`. */
export function nextRuns(schedule: Schedule, afterMs: number, count = 5, runs = 0): number[] {
  const out: number[] = [];
  let from = afterMs;
  for (let i = 0; i < count; i++) {
    const next = nextRunAfter(schedule, from, runs + i, afterMs);
    if (next === undefined) break;
    out.push(next);
    from = next;
  }
  return out;
}
