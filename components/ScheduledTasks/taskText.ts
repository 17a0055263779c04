import { i18n, t } from '@/lib/i18n';
import { ERoomTab, getRoomRoute } from '@/lib/routes';
import { describeSchedule, isTaskActive, type ScheduledTask, type ScheduledTaskRun, type ScheduledTaskSchedule } from '@/lib/scheduled-tasks';

// How a task reads on the screens: its schedule in words, where it posts, and the toast after scheduling.

type DateFormat = (iso: string) => string;

/** The schedule in words, in the user's language. */
export const scheduleText = (schedule: ScheduledTaskSchedule, formatDate: DateFormat): string => describeSchedule(schedule, { language: i18n.language, formatDateTime: formatDate });

export function scheduleLine(schedule: ScheduledTaskSchedule, formatDate: DateFormat): string {
  const words = scheduleText(schedule, formatDate);
  return schedule.timezone ? `${words} (${schedule.timezone})` : words;
}

/** The second line of the "Scheduled in …" toast. */
export function scheduledToastDetail(task: ScheduledTask, formatDate: DateFormat): string {
  if (task.nextRunAt === null && task.schedule.kind === 'once' && task.scheduledRuns > 0) return t('scheduledTasks.toast.noRunsLeft', 'Its schedule has no runs left.');
  if (task.schedule.endAt && Date.parse(task.schedule.endAt) <= Date.now()) return t('scheduledTasks.toast.noRunsLeft', 'Its schedule has no runs left.');
  if (task.schedule.maxRuns != null && task.scheduledRuns >= task.schedule.maxRuns) return t('scheduledTasks.toast.noRunsLeft', 'Its schedule has no runs left.');
  if (!isTaskActive(task)) return t('scheduledTasks.toast.paused', 'It runs there once you turn it back on.');
  return scheduleLine(task.schedule, formatDate);
}

export function scheduledToastTitle(location: string | null | undefined): string {
  return location ? t('scheduledTasks.toast.scheduledIn', 'Scheduled in {{location}}', { location }) : t('scheduledTasks.toast.scheduled', 'Scheduled');
}

/** The room a task posts to, when it posts to a known one. */
export function taskRoomId(task: Pick<ScheduledTask, 'target'>): string | null {
  return task.target.newThread ? null : (task.target.channelId ?? null);
}

/** The room page of a run's posted message. */
export function runMessageHref(task: ScheduledTask, run: ScheduledTaskRun): string | null {
  const messageId = run.publishedMessageId || run.messageId;
  const roomId = run.channelId || taskRoomId(task);
  if (!messageId || !roomId) return null;
  const threadRootId = run.threadRootId || (task.target.newThread ? null : task.target.threadRootId) || null;
  return getRoomRoute(roomId, ERoomTab.Home, { messageId, threadRootId });
}
