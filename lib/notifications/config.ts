import { t } from '@/lib/i18n';

import { getNotificationRoute, getTaskNotificationRoute, getWorkSessionRoute } from './routes';
import { ENotificationType, isGroupedNotification, type Notification, type NotificationMeta, type NotificationPerson } from './types';

// How each kind of notification is shown and where it leads. Routes come from the record's own fields as each
// kind's entry reads them, never from anything handed over alongside it.

/** Stands for the room or workspace name in a subtitle; the row draws the entity in its place. */
export const SUBTITLE_ENTITY_PLACEHOLDER = '\uE000';

export interface NotificationTypeConfig {
  icon: string;
  title(notification: Notification): string;
  subtitle(notification: Notification): string;
  caption?(notification: Notification): string | undefined;
  route(notification: Notification): string;
}

const meta = (notification: Notification): NotificationMeta => notification.meta ?? {};

const text = (value: unknown): string | undefined => (typeof value === 'string' && value !== '' ? value : undefined);

const count = (value: unknown): number | undefined => (typeof value === 'number' && Number.isFinite(value) ? value : undefined);

const people = (value: unknown): NotificationPerson[] => (Array.isArray(value) ? value.filter((p) => !!p && typeof p === 'object') : []);

/** One name, "A & B", or "A & n others" for the senders of a grouped row. */
export function getGroupedSenderTitle(notification: Notification): string {
  const m = meta(notification);
  const senders = people(m.senders);
  const first = text(senders[0]?.name) ?? text(m.senderName) ?? '';
  const total = count(m.distinctSenderCount) ?? (senders.length > 0 ? senders.length : 1);
  if (total <= 1) return first;
  const second = text(senders[1]?.name);
  if (total === 2 && second) return t('notifications:groupedSenderTwoTitle', '{{first}} & {{second}}', { first, second });
  return t('notifications:groupedSenderOthersTitle', '{{senderName}} & {{count}} others', {
    senderName: first,
    count: total - 1,
    defaultValue_one: '{{senderName}} & {{count}} other',
  });
}

/** The reactors of a reaction row: "A and n others", "A reacted n times", or the name alone. */
export function getReactorTitle(notification: Notification): string {
  const m = meta(notification);
  const reactors = people(m.reactors);
  const first = text(reactors[0]?.name) ?? text(m.reactorName) ?? '';
  const total = count(m.distinctReactorCount) ?? (reactors.length > 0 ? reactors.length : 1);
  if (total > 1) {
    return t('notifications:reactionGroupedTitle', '{{reactorName}} and {{count}} others', {
      reactorName: first,
      count: total - 1,
      defaultValue_one: '{{reactorName}} and {{count}} other',
    });
  }
  if (reactors.length > 1) {
    return t('notifications:reactionGroupedTitleSelf', '{{reactorName}} reacted {{count}} times', { reactorName: first, count: reactors.length });
  }
  return first;
}

const JOB_FAILED_REASONS: Record<string, () => string> = {
  failed_runs: () => t('notifications:jobFailedFailedRuns', 'Scheduled task paused after failed runs'),
  target: () => t('notifications:jobFailedTarget', "Scheduled task paused, it can't post"),
  broadcast: () => t('notifications:jobFailedBroadcast', 'Scheduled task paused: broadcast audience too large'),
  credits_skipped: () => t('notifications:jobFailedCreditsSkipped', "Scheduled run skipped, credits and today's free runs used"),
  no_matching_thread: () =>
    t('notifications:jobFailedNoMatchingThread', 'No message matched the scheduled reply. Check the task’s delivery rule.'),
  thread_search_limit: () =>
    t('notifications:jobFailedThreadSearchLimit', 'The scheduled reply search reached its limit. Narrow the task’s search words or time window.'),
  result_not_posted: () => t('notifications:jobFailedNoResult', 'Scheduled run ended without posting a result'),
};

/** The text of a failed job: by its reason when the reason is known, else "Job failed". */
export function getJobFailedText(reason: unknown): string {
  const known = typeof reason === 'string' && Object.prototype.hasOwnProperty.call(JOB_FAILED_REASONS, reason) ? JOB_FAILED_REASONS[reason] : undefined;
  return known ? known() : t('notifications:jobFailed', 'Job failed');
}

const placeholder = { channelName: SUBTITLE_ENTITY_PLACEHOLDER };

/** A room route at the notification's message and thread root, as mentions and messages have them. */
function messageRoute(notification: Notification): string {
  const m = meta(notification);
  return getNotificationRoute(notification.id, notification.entityId, { messageId: text(m.messageId), threadRootId: text(m.threadRootId) });
}

function roomRoute(notification: Notification): string {
  return getNotificationRoute(notification.id, notification.entityId);
}

/** A reaction on a thread reply opens the thread; a reaction on a room message opens it as its own root. */
function reactionRoute(notification: Notification): string {
  const m = meta(notification);
  const messageId = text(m.messageId);
  const threadRootId = text(m.threadRootId);
  return getNotificationRoute(notification.id, notification.entityId, {
    messageId,
    threadRootId: threadRootId && threadRootId !== messageId ? threadRootId : messageId,
  });
}

/** The first rule that holds: the task at the failed input, the work session, the scheduled task, the room. */
export function getJobFailedRoute(notification: Notification): string {
  const m = meta(notification);
  const jobId = text(m.jobId);
  const sessionId = text(m.sessionId);
  if (text(m.reason) && jobId) {
    return getTaskNotificationRoute(notification.id, notification.workspaceId, jobId, {
      inputId: text(m.inputId),
      sessionId,
      channelId: notification.entityType === 'channel' ? text(notification.entityId) : undefined,
      notifiedAt: text(notification.createdAt),
    });
  }
  if (sessionId) return getWorkSessionRoute(sessionId);
  if (notification.entityType === 'scheduled_task') return getTaskNotificationRoute(notification.id, notification.workspaceId, notification.entityId);
  return roomRoute(notification);
}

export const NOTIFICATION_TYPE_CONFIGS: Record<ENotificationType, NotificationTypeConfig> = {
  [ENotificationType.AddedToWorkspace]: {
    icon: 'briefcase',
    title: (n) => text(meta(n).inviterName) ?? '',
    subtitle: () => t('notifications:workspaceInvitation', 'Invited you to {{workspaceName}}', { workspaceName: SUBTITLE_ENTITY_PLACEHOLDER }),
    route: (n) => getNotificationRoute(n.id, null),
  },
  [ENotificationType.AddedToChannel]: {
    icon: 'send',
    title: (n) => text(meta(n).adderName) ?? '',
    subtitle: () => t('notifications:channelInvitation', 'Invited you to {{channelName}}', placeholder),
    route: roomRoute,
  },
  [ENotificationType.Mention]: {
    icon: 'at-sign',
    title: (n) => text(meta(n).mentionerName) ?? '',
    subtitle: () => t('notifications:mentionInChannel', 'Mention in {{channelName}}', placeholder),
    route: messageRoute,
  },
  [ENotificationType.NewMessage]: {
    icon: 'message-circle',
    title: getGroupedSenderTitle,
    subtitle: () => t('notifications:newMessageInChannel', 'Message in {{channelName}}', placeholder),
    route: messageRoute,
  },
  [ENotificationType.Reaction]: {
    icon: 'face-happy',
    title: getReactorTitle,
    subtitle: (n) => {
      const m = meta(n);
      const emojis = Array.isArray(m.emojis) ? m.emojis.filter((e): e is string => typeof e === 'string' && e !== '') : [];
      if (emojis.length > 1) {
        return t('notifications:reactionGroupedInChannel', 'Reacted {{emojis}} in {{channelName}}', { ...placeholder, emojis: emojis.join(' ') });
      }
      return t('notifications:reactionInChannel', 'Reacted {{emoji}} in {{channelName}}', { ...placeholder, emoji: text(m.emoji) ?? emojis[0] ?? '' });
    },
    route: reactionRoute,
  },
  [ENotificationType.ThreadReply]: {
    icon: 'chat',
    title: getGroupedSenderTitle,
    subtitle: () => t('notifications:replyInChannel', 'Reply in {{channelName}}', placeholder),
    caption: (n) => {
      const preview = text(meta(n).threadRootPreview);
      return preview ? t('notifications:repliedToPreview', 'replied to: {{preview}}', { preview }) : undefined;
    },
    route: messageRoute,
  },
  [ENotificationType.JobCompleted]: {
    icon: 'check-circle',
    title: (n) => text(meta(n).jobName) ?? '',
    subtitle: () => t('notifications:jobCompleted', 'Job completed'),
    route: roomRoute,
  },
  [ENotificationType.JobFailed]: {
    icon: 'x-circle',
    title: (n) => text(meta(n).jobName) ?? '',
    subtitle: (n) => getJobFailedText(meta(n).reason),
    route: getJobFailedRoute,
  },
};

export function getNotificationTypeConfig(type: unknown): NotificationTypeConfig | undefined {
  return typeof type === 'string' && Object.prototype.hasOwnProperty.call(NOTIFICATION_TYPE_CONFIGS, type)
    ? NOTIFICATION_TYPE_CONFIGS[type as ENotificationType]
    : undefined;
}

/** Where a notification opens; an unknown kind opens the activities list. */
export function getNotificationRouteFor(notification: Notification): string {
  return getNotificationTypeConfig(notification.type)?.route(notification) ?? '/n';
}

export function getNotificationTitle(notification: Notification): string {
  return getNotificationTypeConfig(notification.type)?.title(notification) ?? '';
}

/** The subtitle around its entity: the text before and after the placeholder (`after` undefined without one). */
export function splitNotificationSubtitle(subtitle: string): { before: string; after?: string } {
  const at = subtitle.indexOf(SUBTITLE_ENTITY_PLACEHOLDER);
  if (at < 0) return { before: subtitle };
  return { before: subtitle.slice(0, at), after: subtitle.slice(at + SUBTITLE_ENTITY_PLACEHOLDER.length) };
}

/** 0 when read; a grouped row its own count (1 when that is 0 or absent); any other row 1. */
export function unreadCountForNotification(notification: Notification): number {
  if (notification.isRead) return 0;
  if (isGroupedNotification(notification.type)) {
    const unread = count(meta(notification).unreadCount);
    return unread && unread > 0 ? unread : 1;
  }
  return 1;
}

/** " · {scheduledBy}" after the title, except on a grouped row with more than one distinct sender. */
export function getNotificationTitleSuffix(notification: Notification): string {
  const m = meta(notification);
  const scheduledBy = text(m.scheduledBy);
  if (!scheduledBy) return '';
  if (isGroupedNotification(notification.type)) {
    const senders = people(m.senders);
    const total = count(m.distinctSenderCount) ?? (senders.length > 0 ? senders.length : 1);
    if (total > 1) return '';
  }
  return ` · ${scheduledBy}`;
}

/** The user whose avatar a row shows: sender, mentioner, adder, inviter, or the first reactor. */
export function getNotificationAvatarUserId(notification: Notification): string | undefined {
  const m = meta(notification);
  return text(m.senderId) ?? text(m.mentionerId) ?? text(m.adderId) ?? text(m.inviterId) ?? text(people(m.reactors)[0]?.userId);
}

export type NotificationChannelIcon = 'export' | 'hash' | 'lock' | 'threads';

export interface NotificationChannelDisplay {
  name: string;
  icon?: NotificationChannelIcon;
}

/** The entity drawn in a subtitle: the workspace of an invitation, else the room as its section shows it. */
export function getNotificationChannelDisplay(notification: Notification, activeWorkspaceId: string | undefined): NotificationChannelDisplay {
  const m = meta(notification);
  if (notification.type === ENotificationType.AddedToWorkspace) return { name: text(m.workspaceName) ?? '' };
  const channelName = text(m.channelName) ?? '';
  const type = text(m.channelType);
  if (type === 'DM' || type === 'LANDING_DM') {
    if ((count(m.memberCount) ?? 0) <= 2) return { name: t('notifications:dm', 'DM') };
    const others = people(m.participants)
      .filter((p) => !notification.userId || p.userId !== notification.userId)
      .map((p) => (typeof p.name === 'string' ? p.name.trim() : ''))
      .filter((name) => name !== '');
    return { name: others.length > 0 ? others.join(', ') : channelName };
  }
  if (activeWorkspaceId && notification.workspaceId && notification.workspaceId !== activeWorkspaceId) return { name: channelName, icon: 'export' };
  if (!type) return { name: channelName };
  if (type === 'CHANNEL') return { name: channelName, icon: m.visibility === 'workspace' ? 'hash' : 'lock' };
  if (type === 'LIVE' || type === 'LANDING_LIVE') return { name: channelName };
  return { name: channelName, icon: 'threads' };
}
