// When a drafted status starts and ends, from the chosen duration. Times travel as ISO texts.

export type StatusDuration = 'never' | '30m' | '1h' | '4h' | 'today' | 'week' | 'custom';
export type ScheduleError = 'invalidDate' | 'pastStart' | 'endRequired' | 'endAfterStart' | 'futureEnd' | 'horizon' | 'elapsedPreset';

export interface ScheduleDraft {
  startsAt?: string | null;
  endsAt?: string | null;
}

export type ScheduleResult =
  | { ok: true; startsAt: string | null; endsAt: string | null; timezone: string }
  | { ok: false; error: ScheduleError };

export const SCHEDULE_ERROR_TEXTS: Record<ScheduleError, string> = {
  invalidDate: 'Choose a valid date and time.',
  pastStart: 'Choose a start in the future or keep the saved start.',
  endRequired: 'Choose an end time.',
  endAfterStart: 'End must be after start.',
  futureEnd: 'End must be in the future.',
  horizon: 'Choose dates within one calendar year from now.',
  elapsedPreset: '23:59 has passed. Choose another duration.',
};

export const DURATION_LABELS: Record<StatusDuration, string> = {
  never: "Don't clear",
  '30m': '30 minutes',
  '1h': '1 hour',
  '4h': '4 hours',
  today: 'Today',
  week: 'This week',
  custom: 'Choose a start and end time…',
};

const PRESET_MINUTES: Partial<Record<StatusDuration, number>> = { '30m': 30, '1h': 60, '4h': 240 };

export function deviceTimeZone(): string {
  try {
    return Intl.DateTimeFormat().resolvedOptions().timeZone || 'UTC';
  } catch {
    return 'UTC';
  }
}

const parse = (text: string) => new Date(text);
const valid = (date: Date) => Number.isFinite(date.getTime());

// The same wall-clock moment one year ahead, the day clamped to the month's length; built in local time, so the
// offset in force at that moment applies.
export function statusHorizon(now: Date): Date {
  const year = now.getFullYear() + 1;
  const month = now.getMonth();
  const lastDay = new Date(year, month + 1, 0).getDate();
  return new Date(year, month, Math.min(now.getDate(), lastDay), now.getHours(), now.getMinutes(), now.getSeconds(), now.getMilliseconds());
}

function endOfDay(date: Date): Date {
  return new Date(date.getFullYear(), date.getMonth(), date.getDate(), 23, 59, 0, 0);
}

export function resolveStatusSchedule(duration: StatusDuration, draft: ScheduleDraft, now: Date, savedStart: string | null | undefined): ScheduleResult {
  const fail = (error: ScheduleError): ScheduleResult => ({ ok: false, error });
  const done = (startsAt: string | null, endsAt: string | null): ScheduleResult => ({ ok: true, startsAt, endsAt, timezone: deviceTimeZone() });
  if (!valid(now)) return fail('invalidDate');
  const horizon = statusHorizon(now);
  const draftStart = draft.startsAt || null;
  const saved = savedStart || null;
  const keepsSavedStart = draftStart !== null && draftStart === saved;

  if (duration === 'never') {
    if ((draftStart && !valid(parse(draftStart))) || (saved && !valid(parse(saved)))) return fail('invalidDate');
    if (!keepsSavedStart) return done(null, null);
    const start = parse(saved!);
    if (start > horizon) return fail('horizon');
    if (start > now) return fail('endRequired');
    return done(saved, null);
  }

  const minutes = PRESET_MINUTES[duration];
  if (minutes !== undefined) return done(null, new Date(now.getTime() + minutes * 60000).toISOString());

  if (duration === 'today' || duration === 'week') {
    const day = new Date(now.getFullYear(), now.getMonth(), now.getDate() + (duration === 'week' ? (7 - now.getDay()) % 7 : 0));
    const end = endOfDay(day);
    if (end.getTime() <= now.getTime()) return fail('elapsedPreset');
    return done(null, end.toISOString());
  }

  // custom
  if (draftStart && !valid(parse(draftStart))) return fail('invalidDate');
  const start = draftStart ? parse(draftStart) : now;
  if (start < now && !keepsSavedStart) return fail('pastStart');
  if (start > horizon) return fail('horizon');
  if (!draft.endsAt) return fail('endRequired');
  const end = parse(draft.endsAt);
  if (!valid(end)) return fail('invalidDate');
  if (end > horizon) return fail('horizon');
  if (end <= now) return fail('futureEnd');
  if (end <= start) return fail('endAfterStart');
  return done(keepsSavedStart ? saved : draftStart ? start.toISOString() : null, draft.endsAt);
}
