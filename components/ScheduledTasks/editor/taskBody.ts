import { encodeCronPreset, type CronPreset, type ScheduledTask, type ScheduledTaskDraft, type ScheduledTaskMessage, type ScheduledTaskPatch, type ScheduledTaskSchedule, type ScheduledTaskTarget } from '@/lib/scheduled-tasks';

import { parseTimeOfDay } from '../zonedTime';

import { CALENDAR_EVERY_MAX, type EditorDraft } from './draft';
import { instantOf, intervalSecondsOf, isKnownZone, wholePositive } from './fieldValues';
import { draftProblems, type DraftContext } from './problems';

// How a draft becomes a task body again: the create body, or the patch of what an edit changed.

/** The schedule the draft describes; null while it is not valid. */
export function scheduleOf(draft: EditorDraft, now: Date): ScheduledTaskSchedule | null {
  const timezone = draft.timezone.trim();
  const base: ScheduledTaskSchedule = { kind: 'once', timezone };
  let schedule: ScheduledTaskSchedule;
  if (!draft.repeat) {
    const at = instantOf(draft.onceAt, timezone);
    if (!at) return null;
    return { ...base, kind: 'once', onceAt: at.toISOString() };
  }
  if (draft.preset === 'interval') {
    const seconds = intervalSecondsOf(draft.intervalMinutes);
    if (seconds === null) return null;
    schedule = { ...base, kind: 'interval', intervalSeconds: seconds, anchorAt: draft.anchorAt ?? now.toISOString() };
  } else if (draft.preset === 'custom' && draft.customCron !== null) {
    if (draft.customCron.trim().split(/\s+/).length !== 5) return null;
    schedule = { ...base, kind: 'cron', cron: draft.customCron.trim().split(/\s+/).join(' ') };
  } else if (draft.preset === 'custom') {
    const every = wholePositive(draft.calendarEvery);
    const start = instantOf(draft.calendarStart, timezone);
    if (every === null || every > CALENDAR_EVERY_MAX || !start) return null;
    schedule = { ...base, kind: 'calendar', calendarEvery: every, calendarUnit: draft.calendarUnit, anchorAt: start.toISOString() };
  } else {
    const time = parseTimeOfDay(draft.timeOfDay);
    if (!time) return null;
    const preset = draft.preset as CronPreset;
    schedule = { ...base, kind: 'cron', cron: encodeCronPreset({ preset, hour: time.hour, minute: time.minute, weekday: draft.weekday, monthDay: draft.monthDay }) };
  }
  if (!isKnownZone(timezone)) return null;
  if (draft.endRule === 'date' || draft.endRule === 'first') {
    const end = instantOf(draft.endAt, timezone);
    if (!end) return null;
    schedule.endAt = end.toISOString();
  }
  if (draft.endRule === 'count' || draft.endRule === 'first') {
    const limit = wholePositive(draft.maxRuns);
    if (limit === null) return null;
    schedule.maxRuns = limit;
  }
  return schedule;
}

export function targetOf(draft: EditorDraft): ScheduledTaskTarget | null {
  const d = draft.destination;
  if (d.kind === 'newThread') return { newThread: true };
  if (!d.channelId) return null;
  if (d.kind === 'match') {
    const hours = Number(d.threadWindowHours.trim());
    const window = d.threadWindowHours.trim() !== '' && Number.isFinite(hours) && hours > 0 ? Math.round(hours * 3600) : null;
    return { channelId: d.channelId, threadQuery: d.threadQuery.trim(), threadWindow: window };
  }
  return { channelId: d.channelId, threadRootId: d.threadRootId?.trim() || null };
}

export function messageOf(draft: EditorDraft): ScheduledTaskMessage {
  const message: ScheduledTaskMessage = {
    text: draft.text,
    delivery: draft.plain ? 'message_only' : 'agent_output',
    kind: draft.plain ? 'message' : 'task',
    contentIds: draft.contentIds,
  };
  if (!draft.plain) {
    message.publishInstruction = draft.publishInstruction;
    message.shareSession = draft.shareSession;
    message.remote = draft.remote;
    if (draft.model) message.model = draft.model;
  }
  return message;
}

/** The channel whose account would own the task, when it is offered and chosen. */
export const ownerOf = (draft: EditorDraft) => (draft.ownAsChannelAccount && draft.destination.channelId ? { type: 'channel' as const, id: draft.destination.channelId } : null);

/** The create body, or null while the draft cannot be saved. */
export function draftToCreateBody(draft: EditorDraft, now: Date, context: DraftContext = {}): ScheduledTaskDraft | null {
  if (draftProblems(draft, context).length) return null;
  const schedule = scheduleOf(draft, now);
  const target = targetOf(draft);
  if (!schedule || !target) return null;
  return { name: draft.name.trim(), owner: ownerOf(draft), target, message: messageOf(draft), schedule };
}

const SCHEDULE_KEYS = ['kind', 'timezone', 'onceAt', 'intervalSeconds', 'anchorAt', 'cron', 'calendarUnit', 'calendarEvery', 'endAt', 'maxRuns'] as const;
const MESSAGE_KEYS = ['text', 'delivery', 'kind', 'contentIds', 'remote', 'model', 'publishInstruction', 'shareSession'] as const;

/** The listed keys with absent, null and empty values made alike, so that a round trip compares equal. */
function normalized(value: object | null | undefined, keys: readonly string[]): string {
  const record = (value ?? {}) as Record<string, unknown>;
  const out: Record<string, unknown> = {};
  for (const key of keys) {
    const one = record[key];
    if (one === undefined || one === null || one === false || (Array.isArray(one) && one.length === 0)) continue;
    out[key] = one;
  }
  return JSON.stringify(out);
}

/** The fields an edit changes, compared with the task it started from. */
export function draftToPatch(task: ScheduledTask, draft: EditorDraft, now: Date): ScheduledTaskPatch | null {
  const body = draftToCreateBody(draft, now, { scheduledRuns: task.scheduledRuns, savedMaxRuns: task.schedule.maxRuns ?? null });
  if (!body) return null;
  const patch: ScheduledTaskPatch = {};
  if (body.name !== task.name) patch.name = body.name;
  if (normalized(body.target, ['channelId', 'threadRootId', 'newThread', 'threadQuery', 'threadWindow']) !== normalized(task.target, ['channelId', 'threadRootId', 'newThread', 'threadQuery', 'threadWindow'])) {
    patch.target = body.target;
  }
  if (normalized(body.message, MESSAGE_KEYS) !== normalized({ ...task.message, kind: body.message.kind }, MESSAGE_KEYS)) patch.message = body.message;
  if (normalized(body.schedule, SCHEDULE_KEYS) !== normalized(task.schedule, SCHEDULE_KEYS)) patch.schedule = body.schedule;
  if ((body.owner?.id ?? null) !== (task.owner?.id ?? null)) patch.owner = body.owner;
  return patch;
}
