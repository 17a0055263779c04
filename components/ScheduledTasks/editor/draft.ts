import {
  decodeCronPreset,
  encodeCronPreset,
  isPlainMessage,
  type CalendarUnit,
  type CronPreset,
  type ScheduledTask,
  type ScheduledTaskDraft,
  type ScheduledTaskMessage,
  type ScheduledTaskPatch,
  type ScheduledTaskRemote,
  type ScheduledTaskSchedule,
  type ScheduledTaskTarget,
} from '@/lib/scheduled-tasks';
import { utf8ByteLength } from '@/lib/composer';

import { deviceTimeZone, formatTimeOfDay, instantOfWallTime, parseTimeOfDay, parseWallTime, wallTextOf } from '../zonedTime';

// What the task editor holds while the user types, and how it becomes a task body again. Kept apart from the form
// so that the rules are tested without rendering.

export type RepeatPreset = 'interval' | 'daily' | 'weekdays' | 'weekly' | 'monthly' | 'custom';
export const REPEAT_PRESETS: readonly RepeatPreset[] = ['interval', 'daily', 'weekdays', 'weekly', 'monthly', 'custom'];
export const CALENDAR_UNITS: readonly CalendarUnit[] = ['minutes', 'hours', 'days', 'weeks', 'months', 'years'];
export type EndRule = 'never' | 'date' | 'count' | 'first';
export const END_RULES: readonly EndRule[] = ['never', 'date', 'count', 'first'];
export type DestinationKind = 'existing' | 'newThread' | 'match';

export const TASK_NAME_MAX = 200;
export const REMOTE_PROMPT_MAX_BYTES = 16 * 1024;
export const DEFAULT_INTERVAL_SECONDS = 900;
export const DEFAULT_TIME_OF_DAY = '09:00';
export const CALENDAR_EVERY_MIN = 1;
export const CALENDAR_EVERY_MAX = 366;
const HOUR_MS = 3600000;

export interface DestinationDraft {
  kind: DestinationKind;
  channelId: string | null;
  /** A thread root inside the channel, for an existing thread. */
  threadRootId: string | null;
  /** Words the newest conversation-starting message must contain. */
  threadQuery: string;
  /** The period searched, in hours (blank: the service's default). */
  threadWindowHours: string;
}

export interface EditorDraft {
  name: string;
  text: string;
  contentIds: string[];
  /** Where the attachments came from; they may not follow the task elsewhere. */
  attachmentsChannelId: string | null;
  plain: boolean;
  publishInstruction: boolean;
  shareSession: boolean;
  remote: ScheduledTaskRemote | null;
  model: string | null;
  ownAsChannelAccount: boolean;
  repeat: boolean;
  onceAt: string;
  preset: RepeatPreset;
  intervalMinutes: string;
  timeOfDay: string;
  /** 0 (Sunday) to 6. */
  weekday: number;
  monthDay: number;
  /** A cron text that is no preset opens in Custom as itself. */
  customCron: string | null;
  calendarEvery: string;
  calendarUnit: CalendarUnit;
  calendarStart: string;
  endRule: EndRule;
  endAt: string;
  maxRuns: string;
  timezone: string;
  destination: DestinationDraft;
  /** The interval or calendar start of the task being edited, kept when the schedule does not move it. */
  anchorAt: string | null;
}

export interface DraftDefaults {
  now: Date;
  timezone?: string;
  destination?: Partial<DestinationDraft>;
  message?: Partial<ScheduledTaskMessage>;
}

const emptyDestination = (given?: Partial<DestinationDraft>): DestinationDraft => ({
  kind: given?.kind ?? (given?.channelId ? 'existing' : 'newThread'),
  channelId: given?.channelId ?? null,
  threadRootId: given?.threadRootId ?? null,
  threadQuery: given?.threadQuery ?? '',
  threadWindowHours: given?.threadWindowHours ?? '',
});

function baseDraft({ now, timezone, destination, message }: DraftDefaults): EditorDraft {
  const zone = timezone ?? deviceTimeZone();
  const inAnHour = wallTextOf(new Date(now.getTime() + HOUR_MS), zone);
  return {
    name: '',
    text: message?.text ?? '',
    contentIds: message?.contentIds ?? [],
    attachmentsChannelId: message?.contentIds?.length ? (destination?.channelId ?? null) : null,
    plain: isPlainMessage({ kind: message?.kind, delivery: message?.delivery ?? 'agent_output' }),
    publishInstruction: message?.publishInstruction ?? false,
    shareSession: message?.shareSession ?? false,
    remote: message?.remote ?? null,
    model: message?.model ?? null,
    ownAsChannelAccount: false,
    repeat: true,
    onceAt: inAnHour,
    preset: 'weekly',
    intervalMinutes: String(DEFAULT_INTERVAL_SECONDS / 60),
    timeOfDay: DEFAULT_TIME_OF_DAY,
    weekday: 1,
    monthDay: 1,
    customCron: null,
    calendarEvery: '1',
    calendarUnit: 'days',
    calendarStart: inAnHour,
    endRule: 'never',
    endAt: wallTextOf(new Date(now.getTime() + 30 * 24 * HOUR_MS), zone),
    maxRuns: '',
    timezone: zone,
    destination: emptyDestination(destination),
    // Fixed when the form opens, so that the same form makes the same request on every try.
    anchorAt: now.toISOString(),
  };
}

/** The creation dialog: an agent task, weekly on Monday at 09:00, or once in an hour when asked. */
export function creationDraft(defaults: DraftDefaults & { once?: boolean }): EditorDraft {
  const draft = baseDraft(defaults);
  return defaults.once ? { ...draft, repeat: false } : draft;
}

/** The task editor's new task: every 900 s, to the current room (and thread) or a new thread. */
export function editorNewDraft(defaults: DraftDefaults): EditorDraft {
  return { ...baseDraft(defaults), preset: 'interval' };
}

function hoursOf(seconds: number | null | undefined): string {
  if (!seconds) return '';
  const hours = seconds / 3600;
  return Number.isInteger(hours) ? String(hours) : String(Math.round(hours * 100) / 100);
}

/** A saved task as the editor shows it. */
export function draftFromTask(task: ScheduledTask, now: Date): EditorDraft {
  const schedule = task.schedule;
  const zone = schedule.timezone || deviceTimeZone();
  const draft = baseDraft({ now, timezone: zone });
  const target = task.target;
  let destination: DestinationDraft;
  if (target.newThread) destination = emptyDestination({ kind: 'newThread' });
  else if (target.threadQuery !== undefined) {
    destination = emptyDestination({ kind: 'match', channelId: target.channelId, threadQuery: target.threadQuery, threadWindowHours: hoursOf(target.threadWindow) });
  } else destination = emptyDestination({ kind: 'existing', channelId: target.channelId, threadRootId: target.threadRootId ?? null });

  const message = task.message;
  const out: EditorDraft = {
    ...draft,
    name: task.name ?? '',
    text: message.text ?? '',
    contentIds: message.contentIds ?? [],
    attachmentsChannelId: message.contentIds?.length ? (destination.channelId ?? null) : null,
    plain: isPlainMessage(message),
    publishInstruction: !!message.publishInstruction,
    shareSession: !!message.shareSession,
    remote: message.remote ?? null,
    model: message.model ?? message.remote?.model ?? null,
    ownAsChannelAccount: task.owner?.type === 'channel',
    destination,
    anchorAt: schedule.anchorAt ?? null,
    timezone: zone,
  };

  if (schedule.kind === 'once') {
    out.repeat = false;
    if (schedule.onceAt) out.onceAt = wallTextOf(new Date(schedule.onceAt), zone);
  } else if (schedule.kind === 'interval') {
    out.preset = 'interval';
    out.intervalMinutes = String((schedule.intervalSeconds ?? DEFAULT_INTERVAL_SECONDS) / 60);
  } else if (schedule.kind === 'calendar') {
    out.preset = 'custom';
    out.calendarEvery = String(schedule.calendarEvery ?? 1);
    out.calendarUnit = schedule.calendarUnit ?? 'days';
    if (schedule.anchorAt) out.calendarStart = wallTextOf(new Date(schedule.anchorAt), zone);
  } else {
    const preset = decodeCronPreset(schedule.cron ?? '');
    if (preset) {
      out.preset = preset.preset;
      out.timeOfDay = formatTimeOfDay(preset.hour, preset.minute);
      if (preset.weekday !== undefined) out.weekday = preset.weekday;
      if (preset.monthDay !== undefined) out.monthDay = preset.monthDay;
    } else {
      out.preset = 'custom';
      out.customCron = schedule.cron ?? '';
    }
  }

  const hasEnd = !!schedule.endAt;
  const hasMax = schedule.maxRuns != null;
  out.endRule = hasEnd && hasMax ? 'first' : hasEnd ? 'date' : hasMax ? 'count' : 'never';
  if (schedule.endAt) out.endAt = wallTextOf(new Date(schedule.endAt), zone);
  if (hasMax) out.maxRuns = String(schedule.maxRuns);
  return out;
}

export type DraftProblem =
  | 'destination'
  | 'threadRoot'
  | 'matchWords'
  | 'text'
  | 'remoteTooLong'
  | 'remoteAttachments'
  | 'attachmentsMoved'
  | 'name'
  | 'interval'
  | 'timeOfDay'
  | 'calendarEvery'
  | 'cron'
  | 'timezone'
  | 'onceAt'
  | 'endAt'
  | 'maxRuns';

export const utf8Length = (text: string): number => utf8ByteLength(text);

const wholePositive = (text: string): number | null => {
  const value = Number(text.trim());
  return text.trim() !== '' && Number.isInteger(value) && value > 0 ? value : null;
};

/** The interval's seconds, when the minutes entered make a positive whole number of them. */
export function intervalSecondsOf(minutes: string): number | null {
  const value = Number(minutes.trim());
  if (minutes.trim() === '' || !Number.isFinite(value) || value <= 0) return null;
  const seconds = Math.round(value * 60 * 1e6) / 1e6;
  return Number.isInteger(seconds) ? seconds : null;
}

const instantOf = (text: string, zone: string): Date | null => {
  const wall = parseWallTime(text);
  return wall ? instantOfWallTime(wall, zone) : null;
};

export interface DraftContext {
  /** Runs posted so far, for a limit that must stay above them. */
  scheduledRuns?: number;
  /** The limit saved before, which may stay as it is. */
  savedMaxRuns?: number | null;
}

/** Everything that keeps the draft from being saved, in the order of the fields. */
export function draftProblems(draft: EditorDraft, context: DraftContext = {}): DraftProblem[] {
  const problems: DraftProblem[] = [];
  if (draft.name.length > TASK_NAME_MAX) problems.push('name');
  const remote = !!draft.remote;
  const hasText = draft.text.trim() !== '';
  if (!hasText && (remote || draft.contentIds.length === 0)) problems.push('text');
  if (remote && utf8Length(draft.text) > REMOTE_PROMPT_MAX_BYTES) problems.push('remoteTooLong');
  if (remote && draft.contentIds.length > 0) problems.push('remoteAttachments');
  if (draft.contentIds.length > 0 && draft.attachmentsChannelId && draft.destination.channelId !== draft.attachmentsChannelId) problems.push('attachmentsMoved');

  const zone = draft.timezone.trim();
  const zoneProblem = (text: string) => !instantOf(text, zone);
  if (!draft.repeat) {
    if (!parseWallTime(draft.onceAt)) problems.push('onceAt');
    else if (zoneProblem(draft.onceAt)) problems.push('timezone');
  } else {
    if (draft.preset === 'interval' && intervalSecondsOf(draft.intervalMinutes) === null) problems.push('interval');
    if (['daily', 'weekdays', 'weekly', 'monthly'].includes(draft.preset) && !parseTimeOfDay(draft.timeOfDay)) problems.push('timeOfDay');
    if (draft.preset === 'custom' && draft.customCron !== null) {
      if (draft.customCron.trim().split(/\s+/).length !== 5) problems.push('cron');
    } else if (draft.preset === 'custom') {
      const every = wholePositive(draft.calendarEvery);
      if (every === null || every < CALENDAR_EVERY_MIN || every > CALENDAR_EVERY_MAX) problems.push('calendarEvery');
      if (!parseWallTime(draft.calendarStart) || zoneProblem(draft.calendarStart)) problems.push('timezone');
    }
    if (!problems.includes('timezone') && !isKnownZone(zone)) problems.push('timezone');
    if ((draft.endRule === 'date' || draft.endRule === 'first') && !instantOf(draft.endAt, zone)) problems.push('endAt');
    if (draft.endRule === 'count' || draft.endRule === 'first') {
      const limit = wholePositive(draft.maxRuns);
      const unchanged = context.savedMaxRuns != null && limit === context.savedMaxRuns;
      if (limit === null || (!unchanged && limit <= (context.scheduledRuns ?? 0))) problems.push('maxRuns');
    }
  }

  const d = draft.destination;
  if (d.kind !== 'newThread' && !d.channelId) problems.push('destination');
  if (d.kind === 'existing' && d.threadRootId !== null && d.threadRootId.trim() === '') problems.push('threadRoot');
  if (d.kind === 'match' && d.threadQuery.trim() === '') problems.push('matchWords');
  return problems;
}

function isKnownZone(zone: string): boolean {
  return instantOfWallTime({ year: 2000, month: 1, day: 1, hour: 12, minute: 0 }, zone) !== null;
}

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

/** Changing the destination away from the owning channel clears the owner. */
export function withDestination(draft: EditorDraft, destination: DestinationDraft): EditorDraft {
  const keepsOwner = draft.ownAsChannelAccount && destination.channelId === draft.destination.channelId && destination.kind !== 'newThread';
  return { ...draft, destination, ownAsChannelAccount: keepsOwner };
}
