import { t } from '@/lib/i18n';

import { describeCron, encodeCronPreset } from './cron';
import type { ScheduledTaskDraft, ScheduledTaskMessage, ScheduledTaskSchedule, ScheduledTaskTarget } from './types';

// Defaults and checks that the creation dialog and the editor share, and a schedule in words.

export const TASK_NAME_MAX_LENGTH = 200;
export const DEFAULT_INTERVAL_SECONDS = 900;
export const REMOTE_PROMPT_MAX_BYTES = 16 * 1024;
export const ONE_HOUR_MS = 3600000;
export const CALENDAR_EVERY_MAX = 366;

/** The device's time zone, else UTC. */
export function deviceTimeZone(): string {
  try {
    const zone = Intl.DateTimeFormat().resolvedOptions().timeZone;
    return zone && isValidTimeZone(zone) ? zone : 'UTC';
  } catch {
    return 'UTC';
  }
}

export function isValidTimeZone(zone: string | null | undefined): boolean {
  if (!zone || !zone.trim()) return false;
  try {
    new Intl.DateTimeFormat('en', { timeZone: zone });
    return true;
  } catch {
    return false;
  }
}

export function utf8Length(text: string): number {
  return new TextEncoder().encode(text).length;
}

/** Once, an hour from now. */
export function oneTimeSchedule(now = Date.now(), timezone = deviceTimeZone()): ScheduledTaskSchedule {
  return { kind: 'once', timezone, onceAt: new Date(now + ONE_HOUR_MS).toISOString() };
}

/** Every Monday at 09:00. */
export function weeklyMondaySchedule(timezone = deviceTimeZone()): ScheduledTaskSchedule {
  return { kind: 'cron', timezone, cron: encodeCronPreset({ preset: 'weekly', hour: 9, minute: 0, weekday: 1 }) };
}

export function intervalSchedule(seconds = DEFAULT_INTERVAL_SECONDS, now = Date.now(), timezone = deviceTimeZone()): ScheduledTaskSchedule {
  return { kind: 'interval', timezone, intervalSeconds: seconds, anchorAt: new Date(now).toISOString() };
}

export interface CreationDraftInput {
  target?: ScheduledTaskTarget;
  message?: Partial<ScheduledTaskMessage>;
  /** A one-time task instead of a weekly one. */
  once?: boolean;
  now?: number;
  timezone?: string;
}

/** The creation dialog's starting draft: an agent task, weekly on Monday at 09:00, or once in an hour. */
export function creationDraft({ target, message, once, now = Date.now(), timezone = deviceTimeZone() }: CreationDraftInput = {}): ScheduledTaskDraft {
  return {
    name: '',
    target: target ?? { newThread: true },
    message: { text: '', delivery: 'agent_output', ...message },
    schedule: once ? oneTimeSchedule(now, timezone) : weeklyMondaySchedule(timezone),
  };
}

/** The editor's starting draft for a new task: every 900 s, in the current room (and thread), or a new thread. */
export function editorDraft(room?: { channelId: string; threadRootId?: string | null }, now = Date.now(), timezone = deviceTimeZone()): ScheduledTaskDraft {
  return {
    name: '',
    target: room ? { channelId: room.channelId, threadRootId: room.threadRootId ?? null } : { newThread: true },
    message: { text: '', delivery: 'agent_output' },
    schedule: intervalSchedule(DEFAULT_INTERVAL_SECONDS, now, timezone),
  };
}

export interface ScheduleWordsOptions {
  language?: string | null;
  formatDateTime?: (iso: string) => string;
}

function unitWords(unit: string, count: number): string {
  switch (unit) {
    case 'minutes':
      return t('scheduledTasks.schedule.everyMinutes', 'Every {{count}} minutes', { count });
    case 'hours':
      return t('scheduledTasks.schedule.everyHours', 'Every {{count}} hours', { count });
    case 'days':
      return t('scheduledTasks.schedule.everyDays', 'Every {{count}} days', { count });
    case 'weeks':
      return t('scheduledTasks.schedule.everyWeeks', 'Every {{count}} weeks', { count });
    case 'months':
      return t('scheduledTasks.schedule.everyMonths', 'Every {{count}} months', { count });
    default:
      return t('scheduledTasks.schedule.everyYears', 'Every {{count}} years', { count });
  }
}

/** A schedule in words: cron texts through the cron library in the user's language, the rest from our tables. */
export function describeSchedule(schedule: ScheduledTaskSchedule, { language, formatDateTime }: ScheduleWordsOptions = {}): string {
  switch (schedule.kind) {
    case 'once': {
      const at = schedule.onceAt ? (formatDateTime ? formatDateTime(schedule.onceAt) : schedule.onceAt) : '';
      return t('scheduledTasks.schedule.once', 'Once on {{date}}', { date: at });
    }
    case 'interval': {
      const seconds = schedule.intervalSeconds ?? 0;
      if (seconds > 0 && seconds % 86400 === 0) return unitWords('days', seconds / 86400);
      if (seconds > 0 && seconds % 3600 === 0) return unitWords('hours', seconds / 3600);
      return unitWords('minutes', Math.max(1, Math.round(seconds / 60)));
    }
    case 'calendar':
      return unitWords(schedule.calendarUnit ?? 'days', schedule.calendarEvery ?? 1);
    default: {
      const words = schedule.cron ? describeCron(schedule.cron, language) : undefined;
      return words ?? t('scheduledTasks.schedule.custom', 'Custom schedule');
    }
  }
}

