import type { ScheduledTask } from '@/lib/scheduled-tasks';

import { creationDraft, draftFromTask, editorNewDraft, withDestination, type EditorDraft } from './draft';
import { draftToCreateBody, draftToPatch } from './taskBody';

const NOW = new Date('2026-03-02T08:00:00Z');
const ZONE = 'Europe/Berlin';

const task = (schedule: ScheduledTask['schedule'], extra: Partial<ScheduledTask> = {}): ScheduledTask => ({
  taskId: 't1',
  version: 3,
  generation: 2,
  name: 'Standup',
  label: 'Standup',
  target: { channelId: 'c1', threadRootId: null },
  message: { text: 'Post the standup', delivery: 'message_only', kind: 'message', contentIds: [] },
  schedule,
  state: 'active',
  scheduledRuns: 4,
  canEdit: true,
  canStop: true,
  ...extra,
});

const valid = (patch: Partial<EditorDraft> = {}): EditorDraft => ({
  ...creationDraft({ now: NOW, timezone: ZONE, destination: { channelId: 'c1' } }),
  text: 'Summarise the week',
  ...patch,
});

describe('the starting drafts', () => {
  it('opens the creation dialog on an agent task every Monday at 09:00, or once in an hour', () => {
    const weekly = draftToCreateBody(valid(), NOW);
    expect(weekly?.schedule).toMatchObject({ kind: 'cron', cron: '0 9 * * 1', timezone: ZONE });
    expect(weekly?.message).toMatchObject({ delivery: 'agent_output', kind: 'task' });

    const once = draftToCreateBody({ ...creationDraft({ now: NOW, timezone: ZONE, once: true, destination: { channelId: 'c1' } }), text: 'x' }, NOW);
    expect(once?.schedule).toEqual({ kind: 'once', timezone: ZONE, onceAt: '2026-03-02T09:00:00.000Z' });
  });

  it('opens the editor on every 900 s to the given room, or a new thread', () => {
    const inRoom = draftToCreateBody({ ...editorNewDraft({ now: NOW, timezone: ZONE, destination: { channelId: 'c1', threadRootId: 'm1' } }), text: 'x' }, NOW);
    expect(inRoom?.schedule).toMatchObject({ kind: 'interval', intervalSeconds: 900, anchorAt: NOW.toISOString() });
    expect(inRoom?.target).toEqual({ channelId: 'c1', threadRootId: 'm1' });
    expect(draftToCreateBody({ ...editorNewDraft({ now: NOW, timezone: ZONE }), text: 'x' }, NOW)?.target).toEqual({ newThread: true });
  });

  it('sends the same body twice from one open form, so a retry is the same request', () => {
    const draft = valid({ preset: 'interval' });
    expect(draftToCreateBody(draft, new Date(NOW.getTime() + 5000))).toEqual(draftToCreateBody(draft, NOW));
  });
});

describe('presets and cron texts', () => {
  it.each([
    ['30 9 * * 1-5', { preset: 'weekdays', timeOfDay: '09:30', customCron: null }],
    ['30 9 * * 1,3', { preset: 'custom', customCron: '30 9 * * 1,3' }],
    ['0 18 * * *', { preset: 'daily', timeOfDay: '18:00' }],
    ['15 7 * * 0', { preset: 'weekly', weekday: 0, timeOfDay: '07:15' }],
    ['0 9 31 * *', { preset: 'monthly', monthDay: 31 }],
    ['0 24 * * *', { preset: 'custom', customCron: '0 24 * * *' }],
    ['*/5 * * * *', { preset: 'custom' }],
  ])('"%s" opens as %o', (cron, expected) => {
    expect(draftFromTask(task({ kind: 'cron', timezone: ZONE, cron }), NOW)).toMatchObject(expected);
  });

  it('keeps a custom cron text as written when nothing else changes', () => {
    const saved = task({ kind: 'cron', timezone: ZONE, cron: '30 9 * * 1,3' });
    expect(draftToPatch(saved, draftFromTask(saved, NOW), NOW)).toEqual({});
  });

  it.each([
    ['weekly', { weekday: 5, timeOfDay: '17:45' }, '45 17 * * 5'],
    ['monthly', { monthDay: 15, timeOfDay: '08:05' }, '5 8 15 * *'],
    ['weekdays', { timeOfDay: '09:30' }, '30 9 * * 1-5'],
  ] as const)('%s writes its five fields', (preset, patch, cron) => {
    expect(draftToCreateBody(valid({ preset, ...patch }), NOW)?.schedule.cron).toBe(cron);
  });
});

describe('edits', () => {
  it('sends only what changed, and the whole schedule when it did', () => {
    const saved = task({ kind: 'interval', timezone: ZONE, intervalSeconds: 3600, anchorAt: '2026-01-01T00:00:00.000Z', maxRuns: 10 });
    const draft = draftFromTask(saved, NOW);
    expect(draftToPatch(saved, draft, NOW)).toEqual({});
    expect(draftToPatch(saved, { ...draft, name: 'Daily standup' }, NOW)).toEqual({ name: 'Daily standup' });
    expect(draftToPatch(saved, { ...draft, endRule: 'never' }, NOW)).toEqual({
      schedule: { kind: 'interval', timezone: ZONE, intervalSeconds: 3600, anchorAt: '2026-01-01T00:00:00.000Z' },
    });
  });

  it('drops the channel account as owner when the destination leaves its channel', () => {
    const draft = valid({ ownAsChannelAccount: true });
    expect(draftToCreateBody(draft, NOW)?.owner).toEqual({ type: 'channel', id: 'c1' });
    const moved = withDestination(draft, { ...draft.destination, channelId: 'c2' });
    expect(moved.ownAsChannelAccount).toBe(false);
    expect(withDestination(draft, { ...draft.destination, threadRootId: 'm1' }).ownAsChannelAccount).toBe(true);
  });
});
