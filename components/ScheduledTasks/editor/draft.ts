import { DEFAULT_INTERVAL_SECONDS, ONE_HOUR_MS, decodeCronPreset, isPlainMessage, type CalendarUnit, type ScheduledTask, type ScheduledTaskMessage, type ScheduledTaskRemote } from '@/lib/scheduled-tasks';

import { deviceTimeZone, formatTimeOfDay, wallTextOf } from '../zonedTime';

// What the task editor holds while the user types and the drafts it opens with; problems.ts says what keeps one
// from saving, taskBody.ts how it becomes a task body again. Kept apart from the form so that the rules are tested
// without rendering.

export type RepeatPreset = 'interval' | 'daily' | 'weekdays' | 'weekly' | 'monthly' | 'custom';
export const REPEAT_PRESETS: readonly RepeatPreset[] = ['interval', 'daily', 'weekdays', 'weekly', 'monthly', 'custom'];
export const CALENDAR_UNITS: readonly CalendarUnit[] = ['minutes', 'hours', 'days', 'weeks', 'months', 'years'];
export type EndRule = 'never' | 'date' | 'count' | 'first';
export const END_RULES: readonly EndRule[] = ['never', 'date', 'count', 'first'];
export type DestinationKind = 'existing' | 'newThread' | 'match';

export { CALENDAR_EVERY_MAX, DEFAULT_INTERVAL_SECONDS, REMOTE_PROMPT_MAX_BYTES, TASK_NAME_MAX_LENGTH as TASK_NAME_MAX } from '@/lib/scheduled-tasks';
export const DEFAULT_TIME_OF_DAY = '09:00';
export const CALENDAR_EVERY_MIN = 1;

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
  const inAnHour = wallTextOf(new Date(now.getTime() + ONE_HOUR_MS), zone);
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
    endAt: wallTextOf(new Date(now.getTime() + 30 * 24 * ONE_HOUR_MS), zone),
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

/** Changing the destination away from the owning channel clears the owner. */
export function withDestination(draft: EditorDraft, destination: DestinationDraft): EditorDraft {
  const keepsOwner = draft.ownAsChannelAccount && destination.channelId === draft.destination.channelId && destination.kind !== 'newThread';
  return { ...draft, destination, ownAsChannelAccount: keepsOwner };
}
