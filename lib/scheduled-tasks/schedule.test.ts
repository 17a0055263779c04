import { cronLocaleFor, decodeCronPreset, describeCron, encodeCronPreset } from './cron';
import { untilJustAfter } from './queries';
import { creationDraft, describeSchedule, editorDraft } from './schedule';
import { progress, type ScheduledTaskRun } from './types';

describe('cron presets', () => {
  test.each([
    ['30 9 * * 1-5', { preset: 'weekdays', hour: 9, minute: 30 }],
    ['30 9 * * 1,3', undefined],
    ['0 9 * * *', { preset: 'daily', hour: 9, minute: 0 }],
    ['15 18 * * 0', { preset: 'weekly', hour: 18, minute: 15, weekday: 0 }],
    ['0 9 * * 6', { preset: 'weekly', hour: 9, minute: 0, weekday: 6 }],
    ['0 9 * * 7', undefined],
    ['0 7 31 * *', { preset: 'monthly', hour: 7, minute: 0, monthDay: 31 }],
    ['0 7 32 * *', undefined],
    ['0 7 0 * *', undefined],
    ['60 9 * * *', undefined],
    ['0 24 * * *', undefined],
    ['*/5 * * * *', undefined],
    ['0 9 * 1 *', undefined],
    ['0 9 1 * 1', undefined],
    ['09 9 * * *', undefined],
    ['0 9 * * 1-5 *', undefined],
    ['  30   9 * *   1-5 ', { preset: 'weekdays', hour: 9, minute: 30 }],
  ])('"%s" opens as %j', (cron, expected) => {
    expect(decodeCronPreset(cron)).toEqual(expected);
  });

  test.each([
    [{ preset: 'weekdays', hour: 9, minute: 30 } as const, '30 9 * * 1-5'],
    [{ preset: 'daily', hour: 0, minute: 5 } as const, '5 0 * * *'],
    [{ preset: 'weekly', hour: 9, minute: 0, weekday: 0 } as const, '0 9 * * 0'],
    [{ preset: 'monthly', hour: 23, minute: 59, monthDay: 15 } as const, '59 23 15 * *'],
  ])('%j writes "%s" and opens as itself again', (value, cron) => {
    expect(encodeCronPreset(value)).toBe(cron);
    expect(decodeCronPreset(cron)).toEqual(value);
  });
});

describe('cron in words', () => {
  test.each([
    ['en', 'en'],
    ['en-GB', 'en'],
    ['de-CH', 'de'],
    ['fr', 'fr'],
    ['es-MX', 'es'],
    ['ja-JP', 'ja'],
    ['zh-CN', 'zh_CN'],
    ['zh-TW', 'zh_TW'],
    ['zh-Hant-HK', 'zh_TW'],
    ['zh', 'zh_CN'],
    ['pt-BR', 'en'],
    ['', 'en'],
  ])('%s reads the %s table', (language, locale) => {
    expect(cronLocaleFor(language)).toBe(locale);
  });

  test('the words follow the language', () => {
    const en = describeCron('30 9 * * 1-5', 'en');
    const de = describeCron('30 9 * * 1-5', 'de-AT');
    expect(en).toMatch(/09:30/);
    expect(en).toMatch(/Monday/);
    expect(de).toMatch(/Montag/);
    expect(describeCron('not a cron', 'en')).toBeUndefined();
  });

  test('a schedule reads in words, a cron one through the library', () => {
    expect(describeSchedule({ kind: 'interval', timezone: 'UTC', intervalSeconds: 900 })).toBe('Every 15 minutes');
    expect(describeSchedule({ kind: 'interval', timezone: 'UTC', intervalSeconds: 7200 })).toBe('Every 2 hours');
    expect(describeSchedule({ kind: 'cron', timezone: 'UTC', cron: '0 9 * * 1' }, { language: 'fr' })).toMatch(/lundi/);
    expect(describeSchedule({ kind: 'cron', timezone: 'UTC', cron: 'bad' })).toBe('Custom schedule');
  });
});

describe('starting drafts', () => {
  const now = Date.parse('2026-05-04T10:00:00Z');
  test('the creation dialog starts as an agent task every Monday at 09:00, or once in an hour', () => {
    expect(creationDraft({ timezone: 'Europe/Paris', message: { text: 'Hello' } })).toEqual({
      name: '',
      target: { newThread: true },
      message: { text: 'Hello', delivery: 'agent_output' },
      schedule: { kind: 'cron', timezone: 'Europe/Paris', cron: '0 9 * * 1' },
    });
    expect(creationDraft({ once: true, now, timezone: 'UTC' }).schedule).toEqual({ kind: 'once', timezone: 'UTC', onceAt: '2026-05-04T11:00:00.000Z' });
  });

  test('the editor starts every 900 s in the current room and thread', () => {
    expect(editorDraft({ channelId: 'r1', threadRootId: 't1' }, now, 'UTC')).toMatchObject({
      target: { channelId: 'r1', threadRootId: 't1' },
      schedule: { kind: 'interval', intervalSeconds: 900 },
    });
  });
});

describe('run progress', () => {
  const run = (extra: Partial<ScheduledTaskRun>): ScheduledTaskRun => ({ at: '2026-01-01T00:00:00Z', outcome: 'admitted', ...extra });
  test.each([
    ['a missed run failed', run({ outcome: 'missed' }), 'failed'],
    ['a posted delivery succeeded', run({ deliveryStatus: 'posted' }), 'succeeded'],
    ['a silent run succeeded', run({ silent: true }), 'succeeded'],
    ['an answer other than the input succeeded', run({ run: { inputId: 'i1' }, messageId: 'm2' }), 'succeeded'],
    ['only the input posted is not done yet', run({ run: { inputId: 'i1' }, messageId: 'i1', deliveryStatus: 'pending' }), 'running'],
    ['a stopped session failed', run({ run: { inputId: 'i1' }, runState: 'stopped' }), 'failed'],
    ['a delivery that did not post failed', run({ run: { inputId: 'i1' }, deliveryStatus: 'not_posted' }), 'failed'],
    ['a running session is running', run({ run: { inputId: 'i1' }, runState: 'running' }), 'running'],
    ['a posted outcome without delivery state succeeded', run({ outcome: 'posted' }), 'succeeded'],
    ['an admitted run without session or delivery has no progress yet', run({}), undefined],
  ])('%s', (_name, value, expected) => {
    expect(progress(value)).toBe(expected);
  });
});

test.each([
  ['2026-02-03T04:05:06.789Z', '2026-02-03T04:05:06.790Z'],
  ['2026-02-03T04:05:06.789123+00:00', '2026-02-03T04:05:06.790Z'],
  ['not a time', undefined],
])('one run by time asks until just after %s', (at, until) => {
  expect(untilJustAfter(at)).toBe(until);
});
