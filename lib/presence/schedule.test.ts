import { resolveStatusSchedule, statusHorizon, type ScheduleDraft, type StatusDuration } from './schedule';

// Local wall-clock times: the tests run in whatever zone the machine has, as the client does.
const local = (y: number, mo: number, d: number, h = 0, mi = 0, s = 0) => new Date(y, mo - 1, d, h, mi, s);
const iso = (date: Date) => date.toISOString();

// Wednesday 2026-03-18, 10:00 local.
const NOW = local(2026, 3, 18, 10, 0);
const FUTURE = iso(local(2026, 3, 18, 12, 0));
const LATER = iso(local(2026, 3, 18, 14, 0));
const PAST = iso(local(2026, 3, 18, 8, 0));
const BEYOND = iso(local(2027, 3, 18, 10, 1));

type Case = [string, StatusDuration, ScheduleDraft, Date, string | null, { error: string } | { startsAt: string | null; endsAt: string | null }];

const cases: Case[] = [
  ['an invalid now', 'never', {}, new Date(NaN), null, { error: 'invalidDate' }],
  ['never, nothing saved: now until cleared', 'never', {}, NOW, null, { startsAt: null, endsAt: null }],
  ['never, a new start: now until cleared', 'never', { startsAt: FUTURE }, NOW, PAST, { startsAt: null, endsAt: null }],
  ['never, keeping a started saved start', 'never', { startsAt: PAST }, NOW, PAST, { startsAt: PAST, endsAt: null }],
  ['never, keeping a future saved start needs an end', 'never', { startsAt: FUTURE }, NOW, FUTURE, { error: 'endRequired' }],
  ['never, keeping a saved start beyond the horizon', 'never', { startsAt: BEYOND }, NOW, BEYOND, { error: 'horizon' }],
  ['never, an unparsable saved start', 'never', {}, NOW, 'garbage', { error: 'invalidDate' }],
  ['never, an unparsable draft start', 'never', { startsAt: 'garbage' }, NOW, null, { error: 'invalidDate' }],
  ['30 minutes', '30m', { startsAt: FUTURE, endsAt: LATER }, NOW, null, { startsAt: null, endsAt: iso(local(2026, 3, 18, 10, 30)) }],
  ['1 hour', '1h', {}, NOW, null, { startsAt: null, endsAt: iso(local(2026, 3, 18, 11, 0)) }],
  ['4 hours', '4h', {}, NOW, null, { startsAt: null, endsAt: iso(local(2026, 3, 18, 14, 0)) }],
  ['today', 'today', {}, NOW, null, { startsAt: null, endsAt: iso(local(2026, 3, 18, 23, 59)) }],
  ['today at 23:59:30', 'today', {}, local(2026, 3, 18, 23, 59, 30), null, { error: 'elapsedPreset' }],
  ['this week, on a Wednesday', 'week', {}, NOW, null, { startsAt: null, endsAt: iso(local(2026, 3, 22, 23, 59)) }],
  ['this week, on a Sunday', 'week', {}, local(2026, 3, 22, 9, 0), null, { startsAt: null, endsAt: iso(local(2026, 3, 22, 23, 59)) }],
  ['this week, Sunday at 23:59:30', 'week', {}, local(2026, 3, 22, 23, 59, 30), null, { error: 'elapsedPreset' }],
  ['custom from now', 'custom', { endsAt: LATER }, NOW, null, { startsAt: null, endsAt: LATER }],
  ['custom with a future start', 'custom', { startsAt: FUTURE, endsAt: LATER }, NOW, null, { startsAt: FUTURE, endsAt: LATER }],
  ['custom keeping a past saved start', 'custom', { startsAt: PAST, endsAt: LATER }, NOW, PAST, { startsAt: PAST, endsAt: LATER }],
  ['custom with a new past start', 'custom', { startsAt: PAST, endsAt: LATER }, NOW, null, { error: 'pastStart' }],
  ['custom with an unparsable start', 'custom', { startsAt: 'nope', endsAt: LATER }, NOW, null, { error: 'invalidDate' }],
  ['custom with a start beyond the horizon', 'custom', { startsAt: BEYOND, endsAt: BEYOND }, NOW, null, { error: 'horizon' }],
  ['custom without an end', 'custom', { startsAt: FUTURE }, NOW, null, { error: 'endRequired' }],
  ['custom with an unparsable end', 'custom', { endsAt: 'nope' }, NOW, null, { error: 'invalidDate' }],
  ['custom with an end more than a year ahead', 'custom', { endsAt: BEYOND }, NOW, null, { error: 'horizon' }],
  ['custom with an end in the past', 'custom', { startsAt: PAST, endsAt: PAST }, NOW, PAST, { error: 'futureEnd' }],
  ['custom with an end before the start', 'custom', { startsAt: LATER, endsAt: FUTURE }, NOW, null, { error: 'endAfterStart' }],
  ['custom with an end equal to the start', 'custom', { startsAt: FUTURE, endsAt: FUTURE }, NOW, null, { error: 'endAfterStart' }],
];

describe('resolveStatusSchedule', () => {
  it.each(cases)('%s', (_label, duration, draft, now, savedStart, expected) => {
    const result = resolveStatusSchedule(duration, draft, now, savedStart);
    if ('error' in expected) expect(result).toEqual({ ok: false, error: expected.error });
    else expect(result).toEqual({ ok: true, ...expected, timezone: Intl.DateTimeFormat().resolvedOptions().timeZone });
  });

  it.each([
    ['a plain day', local(2026, 3, 18, 10, 0), local(2027, 3, 18, 10, 0)],
    ['29 February clamps to 28 February', local(2028, 2, 29, 12, 0), local(2029, 2, 28, 12, 0)],
  ])('the horizon of %s', (_label, now, expected) => {
    expect(statusHorizon(now)).toEqual(expected);
  });

  it('an end exactly at the horizon is allowed, one millisecond past is not', () => {
    const horizon = statusHorizon(NOW);
    expect(resolveStatusSchedule('custom', { endsAt: iso(horizon) }, NOW, null).ok).toBe(true);
    expect(resolveStatusSchedule('custom', { endsAt: iso(new Date(horizon.getTime() + 1)) }, NOW, null)).toEqual({ ok: false, error: 'horizon' });
  });
});
