import type { IconName } from '@/components/kit/icons';
import { isValidAgentSession } from '@/lib/agent-sessions';
import { t } from '@/lib/i18n';
import {
  SILENT_ROUTE,
  getSentMessageRoute,
  getShareDocumentConversationRoute,
  getWorkSessionRoute,
  isTaskState,
  taskItemId,
  taskStateLabel,
  type TaskItem,
  type TaskState,
} from '@/lib/tasks';
import type { EIntent } from '@/lib/theme';

// What a task row shows and where it leads, apart from how it is drawn.

const SYSTEM_KEY_ICONS: Record<string, IconName> = {
  private_threads: 'threads',
  shared_threads: 'lock',
  external_threads: 'export',
  threads_shared_by_me: 'share',
  threads_shared_with_me: 'share',
  channels: 'hash',
  dms: 'chat',
  external_dms: 'chat',
};

const CHANNEL_TYPE_ICONS: Record<string, IconName> = {
  THREAD: 'threads',
  LANDING_THREAD: 'threads',
  CHANNEL: 'hash',
  DM: 'chat',
  LANDING_DM: 'chat',
  LIVE: 'video-recorder',
  LANDING_LIVE: 'video-recorder',
};

export function channelTypeIcon(channelType: string | null | undefined): IconName | undefined {
  return channelType ? CHANNEL_TYPE_ICONS[channelType] : undefined;
}

/** The room's system key, else its type, else a file for a shared document. */
export function taskRowIcon(item: TaskItem): IconName {
  return (item.systemKey && SYSTEM_KEY_ICONS[item.systemKey]) || channelTypeIcon(item.channelType) || (item.shareId ? 'file' : 'chat');
}

export function taskRowName(item: TaskItem): string {
  return item.conversationName?.trim() || item.objective || '';
}

export function taskRowObjective(item: TaskItem): string {
  return item.objective || t('tasks.row.attachment', 'Attachment');
}

export interface TaskBadge {
  state: TaskState | 'done';
  icon: IconName | 'spinner';
  intent: EIntent;
  label?: string;
}

export const TASK_STATE_BADGES: Record<TaskState, { icon: IconName | 'spinner'; intent: EIntent }> = {
  running: { icon: 'spinner', intent: 'primary' },
  completed: { icon: 'check-circle', intent: 'success' },
  waiting: { icon: 'clock', intent: 'warning' },
  paused: { icon: 'pause-circle', intent: 'warning' },
  stopped: { icon: 'stop', intent: 'error' },
  failed: { icon: 'failure', intent: 'error' },
};

/** The state badge, or a plain success check for an item with no state of its own. */
export function taskBadge(item: TaskItem): TaskBadge {
  if (item.routingRoute === SILENT_ROUTE || !isTaskState(item.state)) return { state: 'done', icon: 'check', intent: 'success' };
  return { state: item.state, ...TASK_STATE_BADGES[item.state], label: taskStateLabel(item.state) };
}

export function taskRowTooltip(item: TaskItem): string {
  const name = taskRowName(item);
  const lines = [name];
  if (item.objective && item.objective !== name) lines.push(item.objective);
  const badge = taskBadge(item);
  if (badge.label) lines.push(badge.label);
  if (item.reason) lines.push(item.reason);
  return lines.filter(Boolean).join('\n');
}

export type TaskRowTarget = { kind: 'route'; href: string } | { kind: 'dialog' } | { kind: 'none' };

export interface TaskRowTargetOptions {
  tasksOnly: boolean;
  filter?: string | null;
  /** The list the row sits in, to come back to from a shared document. */
  listRoute: string;
}

export function taskRowTarget(item: TaskItem, { tasksOnly, filter, listRoute }: TaskRowTargetOptions): TaskRowTarget {
  if (item.privateRun && item.sessionId) return { kind: 'route', href: getWorkSessionRoute(item.sessionId) };
  if (item.channelId) {
    return {
      kind: 'route',
      href: getSentMessageRoute(taskItemId(item), { roomId: item.channelId, messageId: item.messageId, threadRootId: item.threadRootId, tasksOnly, filter }),
    };
  }
  if (item.shareId) return { kind: 'route', href: getShareDocumentConversationRoute(item.shareId, item.messageId, listRoute) };
  if (isValidAgentSession(item)) return { kind: 'dialog' };
  return { kind: 'none' };
}
