// The activity notification record as the client reads it (keys camelCased by the HTTP client).

export enum ENotificationType {
  AddedToWorkspace = 'WORKSPACE_INVITATION',
  Mention = 'MENTION',
  NewMessage = 'NEW_MESSAGE',
  AddedToChannel = 'ADDED_TO_CHANNEL',
  ThreadReply = 'THREAD_REPLY',
  Reaction = 'REACTION',
  JobCompleted = 'JOB_COMPLETED',
  JobFailed = 'JOB_FAILED',
}

export const NOTIFICATION_TYPES: readonly ENotificationType[] = Object.values(ENotificationType);

export function isNotificationType(value: unknown): value is ENotificationType {
  return typeof value === 'string' && (NOTIFICATION_TYPES as readonly string[]).includes(value);
}

/** Push registration platforms. */
export enum EDevicePlatform {
  Web = 'WEB',
  Android = 'ANDROID',
  Ios = 'IOS',
  Linux = 'LINUX',
  Macos = 'MACOS',
}

export interface NotificationPerson {
  name?: string;
  userId?: string;
}

/** Kind-specific fields; every one may be missing. */
export interface NotificationMeta {
  inviterName?: string;
  inviterId?: string;
  workspaceName?: string;
  adderName?: string;
  adderId?: string;
  mentionerName?: string;
  mentionerId?: string;
  senderId?: string;
  senderName?: string;
  senders?: NotificationPerson[];
  distinctSenderCount?: number;
  unreadCount?: number;
  reactors?: NotificationPerson[];
  reactorName?: string;
  distinctReactorCount?: number;
  emojis?: string[];
  emoji?: string;
  threadRootId?: string | null;
  messageId?: string | null;
  threadRootPreview?: string | null;
  jobName?: string;
  jobId?: string | null;
  reason?: string | null;
  inputId?: string | null;
  sessionId?: string | null;
  scheduledBy?: string | null;
  channelName?: string;
  channelType?: string;
  visibility?: string;
  memberCount?: number;
  hasExternalMember?: boolean;
  participants?: NotificationPerson[];
  [key: string]: unknown;
}

export interface Notification {
  id: string;
  type: ENotificationType | string;
  entityId: string;
  entityType: string;
  workspaceId: string;
  userId?: string;
  title?: string;
  message?: string;
  isRead: boolean;
  /** Set to null by every local read-state change. */
  readAt?: string | null;
  createdAt: string;
  meta?: NotificationMeta;
}

/** One page of GET /notifications. */
export interface NotificationsPage {
  notifications: Notification[];
  nextCursor: string | null;
}

/** The filter of one cached list. */
export interface NotificationListFilter {
  types?: readonly ENotificationType[];
  isRead?: boolean;
}

/** Grouped rows stand for several messages and carry `meta.unreadCount`. */
export function isGroupedNotification(type: unknown): boolean {
  return type === ENotificationType.NewMessage || type === ENotificationType.ThreadReply;
}

export enum ENotificationTab {
  All = 'all',
  Unread = 'unread',
  Mention = 'mention',
  Reply = 'reply',
  Reaction = 'reaction',
  Invite = 'invite',
  System = 'system',
}

export interface NotificationTabConfig {
  tab: ENotificationTab;
  /** Key in the "notifications" namespace. */
  labelKey: string;
  /** The English label. */
  label: string;
  types: readonly ENotificationType[];
  /** False: unread rows only. */
  isRead?: boolean;
}

export const NOTIFICATION_TABS: readonly NotificationTabConfig[] = [
  { tab: ENotificationTab.All, labelKey: 'tabs.all', label: 'All', types: NOTIFICATION_TYPES },
  { tab: ENotificationTab.Unread, labelKey: 'tabs.unread', label: 'Unread', types: NOTIFICATION_TYPES, isRead: false },
  { tab: ENotificationTab.Mention, labelKey: 'tabs.mention', label: 'Mentions', types: [ENotificationType.Mention] },
  { tab: ENotificationTab.Reply, labelKey: 'tabs.replies', label: 'Replies', types: [ENotificationType.ThreadReply] },
  { tab: ENotificationTab.Reaction, labelKey: 'tabs.reaction', label: 'Reactions', types: [ENotificationType.Reaction] },
  {
    tab: ENotificationTab.Invite,
    labelKey: 'tabs.invite',
    label: 'Invites',
    types: [ENotificationType.AddedToWorkspace, ENotificationType.AddedToChannel],
  },
  { tab: ENotificationTab.System, labelKey: 'tabs.system', label: 'System', types: [ENotificationType.JobCompleted, ENotificationType.JobFailed] },
];

export function getNotificationTab(tab: ENotificationTab): NotificationTabConfig {
  return NOTIFICATION_TABS.find((config) => config.tab === tab) ?? NOTIFICATION_TABS[0];
}

/** The list filter of a tab; the Unread toggle narrows any tab to unread rows. */
export function notificationListFilter(tab: ENotificationTab, unreadOnly = false): NotificationListFilter {
  const config = getNotificationTab(tab);
  const isRead = unreadOnly ? false : config.isRead;
  return isRead === undefined ? { types: config.types } : { types: config.types, isRead };
}
