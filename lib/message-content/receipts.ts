import type { ContentItem } from '@/lib/messages';

// "Scheduled task created" receipts in an agent's answer: taken out of the content and shown as task cards after it,
// one card per workspace and task.

export const SCHEDULED_TASK_CREATED = 'scheduled_task_created';

export interface ScheduledTaskTarget {
  channelId?: string;
  threadRootId?: string;
  newThread?: boolean;
  threadQuery?: string;
  threadWindow?: unknown;
  channelName?: string;
}

export interface ScheduledTaskSchedule {
  kind?: string;
  timezone?: string;
  onceAt?: string;
  intervalSeconds?: number;
  cron?: string;
  [key: string]: unknown;
}

export interface ScheduledTaskReceipt {
  key: string;
  taskId: string;
  workspaceId?: string;
  title: string;
  schedule: ScheduledTaskSchedule;
  target: ScheduledTaskTarget;
}

const text = (value: unknown): string | undefined => (typeof value === 'string' && value.trim() ? value : undefined);

function toReceipt(raw: unknown): ScheduledTaskReceipt | null {
  if (!raw || typeof raw !== 'object') return null;
  const task = raw as Record<string, unknown>;
  const taskId = text(task.taskId) ?? text(task.id);
  if (!taskId) return null;
  const workspaceId = text(task.workspaceId);
  return {
    key: `${workspaceId ?? ''}:${taskId}`,
    taskId,
    workspaceId,
    title: text(task.label) ?? text(task.name) ?? '',
    schedule: (task.schedule && typeof task.schedule === 'object' ? task.schedule : {}) as ScheduledTaskSchedule,
    target: (task.target && typeof task.target === 'object' ? task.target : {}) as ScheduledTaskTarget,
  };
}

export const isScheduledTaskReceipt = (item: ContentItem): boolean => item.msgType === SCHEDULED_TASK_CREATED && !!item.scheduledTask;

/** The content without its receipts, and the receipts, the first of each workspace and task kept. */
export function takeScheduledTaskReceipts<T extends ContentItem>(content: readonly T[]): { content: T[]; receipts: ScheduledTaskReceipt[] } {
  const rest: T[] = [];
  const receipts: ScheduledTaskReceipt[] = [];
  const seen = new Set<string>();
  for (const item of content) {
    if (!isScheduledTaskReceipt(item)) {
      rest.push(item);
      continue;
    }
    const receipt = toReceipt(item.scheduledTask);
    if (!receipt || seen.has(receipt.key)) continue;
    seen.add(receipt.key);
    receipts.push(receipt);
  }
  return { content: rest, receipts };
}

/** The app link of the task in the scheduled-tasks screen. */
export function scheduledTaskLink(workspaceId: string, taskId: string): string {
  const query = new URLSearchParams({ view: 'task', scheduledWorkspaceId: workspaceId, scheduledTaskId: taskId });
  return `/scheduled?${query.toString()}`;
}

export type ReceiptDestination =
  | { kind: 'newThread' }
  | { kind: 'matching'; query: string; channel: string; window?: unknown }
  | { kind: 'thread'; channel: string }
  | { kind: 'channel'; channel: string }
  | { kind: 'unknown' };

/** Where the task posts, with the room's name when it is known. */
export function receiptDestination(target: ScheduledTaskTarget, roomName: (roomId: string) => string | undefined): ReceiptDestination {
  if (target.newThread) return { kind: 'newThread' };
  const channel = target.channelId ? (text(target.channelName) ?? roomName(target.channelId)) : undefined;
  if (!channel) return { kind: 'unknown' };
  if (text(target.threadQuery)) return { kind: 'matching', query: (target.threadQuery as string).trim(), channel, window: target.threadWindow };
  if (target.threadRootId) return { kind: 'thread', channel };
  return { kind: 'channel', channel };
}

const CRON_PRESET_RE = /^(\d{1,2}) (\d{1,2}) (\*|\d{1,2}) \* (\*|1-5|[0-6])$/;

export type ScheduleWords =
  | { kind: 'once'; at: string }
  | { kind: 'interval'; unit: 'minutes' | 'hours' | 'days'; count: number }
  | { kind: 'daily' | 'weekdays'; time: string }
  | { kind: 'weekly'; day: number; time: string }
  | { kind: 'monthly'; day: number; time: string }
  | { kind: 'custom'; text?: string };

/** The schedule's shape, for putting into words: the presets the task editor writes, else a custom schedule. */
export function scheduleWords(schedule: ScheduledTaskSchedule): ScheduleWords {
  if (schedule.kind === 'once' && text(schedule.onceAt)) return { kind: 'once', at: schedule.onceAt as string };
  if (schedule.kind === 'interval' && typeof schedule.intervalSeconds === 'number' && schedule.intervalSeconds > 0) {
    const seconds = schedule.intervalSeconds;
    if (seconds % 86400 === 0) return { kind: 'interval', unit: 'days', count: seconds / 86400 };
    if (seconds % 3600 === 0) return { kind: 'interval', unit: 'hours', count: seconds / 3600 };
    return { kind: 'interval', unit: 'minutes', count: Math.max(1, Math.round(seconds / 60)) };
  }
  if (schedule.kind === 'cron' && text(schedule.cron)) {
    const cron = (schedule.cron as string).trim();
    const match = CRON_PRESET_RE.exec(cron);
    if (match && Number(match[1]) <= 59 && Number(match[2]) <= 23) {
      const time = `${match[2].padStart(2, '0')}:${match[1].padStart(2, '0')}`;
      const [, , , dayOfMonth, dayOfWeek] = match;
      if (dayOfMonth !== '*' && dayOfWeek === '*' && Number(dayOfMonth) >= 1 && Number(dayOfMonth) <= 31) return { kind: 'monthly', day: Number(dayOfMonth), time };
      if (dayOfMonth === '*' && dayOfWeek === '*') return { kind: 'daily', time };
      if (dayOfMonth === '*' && dayOfWeek === '1-5') return { kind: 'weekdays', time };
      if (dayOfMonth === '*') return { kind: 'weekly', day: Number(dayOfWeek), time };
    }
    return { kind: 'custom', text: cron };
  }
  return { kind: 'custom' };
}
