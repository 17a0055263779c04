import {
  getNotificationChannelDisplay,
  getNotificationRouteFor,
  getNotificationTitle,
  getNotificationTitleSuffix,
  NOTIFICATION_TYPE_CONFIGS,
  splitNotificationSubtitle,
  SUBTITLE_ENTITY_PLACEHOLDER,
  unreadCountForNotification,
} from './config';
import { getNotificationRoute, getTaskNotificationRoute } from './routes';
import { ENotificationType, notificationListFilter, ENotificationTab, type Notification, type NotificationMeta } from './types';

function notification(type: ENotificationType | string, meta: NotificationMeta = {}, extra: Partial<Notification> = {}): Notification {
  return {
    id: 'n1',
    type,
    entityId: 'room-1',
    entityType: 'channel',
    workspaceId: 'ws-1',
    isRead: false,
    createdAt: '2026-04-01T10:00:00.000Z',
    meta,
    ...extra,
  };
}

describe('routes', () => {
  test.each<[string, Notification, string]>([
    ['an invitation goes home', notification(ENotificationType.AddedToWorkspace), '/'],
    ['added to a room opens the room', notification(ENotificationType.AddedToChannel), '/n/n1/r/room-1?returnTo=%2Fn&returnFrom=channel'],
    [
      'a mention opens its message',
      notification(ENotificationType.Mention, { messageId: 'm1' }),
      '/n/n1/r/room-1?messageId=m1&main=channel&returnTo=%2Fn&returnFrom=channel',
    ],
    [
      'a thread reply opens the thread at the reply',
      notification(ENotificationType.ThreadReply, { messageId: 'm2', threadRootId: 'root' }),
      '/n/n1/r/room-1?messageId=m2&threadRootId=root&main=replies&returnTo=%2Fn&returnFrom=replies',
    ],
    [
      'a reaction whose thread root is its message opens that message as the root',
      notification(ENotificationType.Reaction, { messageId: 'm1', threadRootId: 'm1' }),
      '/n/n1/r/room-1?messageId=m1&main=channel&returnTo=%2Fn&returnFrom=channel',
    ],
    [
      'a reaction on a reply opens its thread',
      notification(ENotificationType.Reaction, { messageId: 'm2', threadRootId: 'root' }),
      '/n/n1/r/room-1?messageId=m2&threadRootId=root&main=replies&returnTo=%2Fn&returnFrom=replies',
    ],
    ['a completed job opens its room', notification(ENotificationType.JobCompleted), '/n/n1/r/room-1?returnTo=%2Fn&returnFrom=channel'],
    [
      'a failed job with reason and job opens the task at the input',
      notification(ENotificationType.JobFailed, { reason: 'target', jobId: 'task 1', inputId: 'in-1', sessionId: 's1' }),
      '/n/n1/task/ws-1/task%201?inputId=in-1&notifiedAt=2026-04-01T10%3A00%3A00.000Z&sessionId=s1&channelId=room-1',
    ],
    [
      'a failed job with a reason, no job and a session opens the work session',
      notification(ENotificationType.JobFailed, { reason: 'failed_runs', sessionId: 'sess-9' }),
      '/sessions/sess-9',
    ],
    [
      'a failed scheduled task opens the task',
      notification(ENotificationType.JobFailed, {}, { entityType: 'scheduled_task', entityId: 'task-7' }),
      '/n/n1/task/ws-1/task-7',
    ],
    ['a failed job otherwise opens the room', notification(ENotificationType.JobFailed), '/n/n1/r/room-1?returnTo=%2Fn&returnFrom=channel'],
    ['an unknown kind opens the list', notification('SOMETHING_NEW'), '/n'],
  ])('%s', (_what, record, route) => {
    expect(getNotificationRouteFor(record)).toBe(route);
  });

  test('a task route outside a room names no room, and notifiedAt goes only with an input', () => {
    const record = notification(ENotificationType.JobFailed, { reason: 'target', jobId: 't1' }, { entityType: 'scheduled_task' });
    expect(getNotificationRouteFor(record)).toBe('/n/n1/task/ws-1/t1');
    expect(getTaskNotificationRoute('n', 'w', 't', { notifiedAt: 'x' })).toBe('/n/n/task/w/t');
  });

  test('builders encode path segments and have no room without an id', () => {
    expect(getNotificationRoute('a/b', 'r?1')).toBe('/n/a%2Fb/r/r%3F1?returnTo=%2Fn&returnFrom=channel');
    expect(getNotificationRoute('n1', '', { messageId: 'm' })).toBe('/');
  });
});

describe('titles', () => {
  test.each<[string, ENotificationType, NotificationMeta, string]>([
    ['one sender', ENotificationType.NewMessage, { senders: [{ name: 'Ada' }] }, 'Ada'],
    ['the sender name without a list', ENotificationType.ThreadReply, { senderName: 'Ada' }, 'Ada'],
    ['two senders', ENotificationType.NewMessage, { senders: [{ name: 'Ada' }, { name: 'Bo' }] }, 'Ada & Bo'],
    ['two counted, one named', ENotificationType.NewMessage, { senders: [{ name: 'Ada' }], distinctSenderCount: 2 }, 'Ada & 1 other'],
    ['five senders', ENotificationType.ThreadReply, { senders: [{ name: 'Ada' }, { name: 'Bo' }], distinctSenderCount: 5 }, 'Ada & 4 others'],
    ['one reactor', ENotificationType.Reaction, { reactors: [{ name: 'Cy', userId: 'u3' }] }, 'Cy'],
    ['three reactors', ENotificationType.Reaction, { reactorName: 'Cy', distinctReactorCount: 3 }, 'Cy and 2 others'],
    ['one person reacting three times', ENotificationType.Reaction, { reactors: [{ name: 'Cy' }, { name: 'Cy' }, { name: 'Cy' }], distinctReactorCount: 1 }, 'Cy reacted 3 times'],
    ['a mentioner', ENotificationType.Mention, { mentionerName: 'Di' }, 'Di'],
    ['a job', ENotificationType.JobFailed, { jobName: 'Digest' }, 'Digest'],
  ])('%s', (_what, type, meta, title) => {
    expect(getNotificationTitle(notification(type, meta))).toBe(title);
  });

  test.each<[string, NotificationMeta, string]>([
    ['a known reason', { reason: 'credits_skipped' }, "Scheduled run skipped, credits and today's free runs used"],
    ['an unknown reason', { reason: 'meteor' }, 'Job failed'],
    ['no reason', {}, 'Job failed'],
  ])('a failed job with %s', (_what, meta, text) => {
    expect(NOTIFICATION_TYPE_CONFIGS[ENotificationType.JobFailed].subtitle(notification(ENotificationType.JobFailed, meta))).toBe(text);
  });

  test('subtitles carry the entity as the placeholder, split around it', () => {
    const one = NOTIFICATION_TYPE_CONFIGS[ENotificationType.Reaction].subtitle(notification(ENotificationType.Reaction, { emoji: '👍' }));
    expect(one).toBe(`Reacted 👍 in ${SUBTITLE_ENTITY_PLACEHOLDER}`);
    expect(splitNotificationSubtitle(one)).toEqual({ before: 'Reacted 👍 in ', after: '' });
    const many = NOTIFICATION_TYPE_CONFIGS[ENotificationType.Reaction].subtitle(notification(ENotificationType.Reaction, { emojis: ['👍', '🎉'] }));
    expect(many).toBe(`Reacted 👍 🎉 in ${SUBTITLE_ENTITY_PLACEHOLDER}`);
    expect(splitNotificationSubtitle('Job completed')).toEqual({ before: 'Job completed' });
  });

  test('a reply caption quotes the thread root only when there is one', () => {
    const caption = NOTIFICATION_TYPE_CONFIGS[ENotificationType.ThreadReply].caption!;
    expect(caption(notification(ENotificationType.ThreadReply, { threadRootPreview: 'Plan' }))).toBe('replied to: Plan');
    expect(caption(notification(ENotificationType.ThreadReply))).toBeUndefined();
  });

  test.each<[string, ENotificationType, NotificationMeta, string]>([
    ['a mention by a schedule', ENotificationType.Mention, { scheduledBy: 'Ada' }, ' · Ada'],
    ['a grouped row of one sender', ENotificationType.NewMessage, { scheduledBy: 'Ada', distinctSenderCount: 1 }, ' · Ada'],
    ['a grouped row of two senders', ENotificationType.NewMessage, { scheduledBy: 'Ada', distinctSenderCount: 2 }, ''],
    ['no schedule', ENotificationType.Mention, {}, ''],
  ])('title suffix: %s', (_what, type, meta, suffix) => {
    expect(getNotificationTitleSuffix(notification(type, meta))).toBe(suffix);
  });
});

test.each<[string, Notification, number]>([
  ['a read row', notification(ENotificationType.ThreadReply, { unreadCount: 4 }, { isRead: true }), 0],
  ['a grouped row with unreadCount 0', notification(ENotificationType.ThreadReply, { unreadCount: 0 }), 1],
  ['a grouped row without a count', notification(ENotificationType.NewMessage), 1],
  ['a grouped row with 4', notification(ENotificationType.NewMessage, { unreadCount: 4 }), 4],
  ['a mention', notification(ENotificationType.Mention, { unreadCount: 4 }), 1],
])('the badge of %s', (_what, record, badge) => {
  expect(unreadCountForNotification(record)).toBe(badge);
});

describe('the room in a subtitle', () => {
  test.each<[string, Partial<Notification>, NotificationMeta, { name: string; icon?: string }]>([
    ['a DM of two', {}, { channelType: 'DM', memberCount: 2, channelName: 'x' }, { name: 'DM' }],
    [
      'a group DM',
      { userId: 'me' },
      { channelType: 'DM', memberCount: 3, participants: [{ userId: 'me', name: 'Me' }, { userId: 'a', name: ' Ada ' }, { userId: 'b', name: ' ' }, { userId: 'c', name: 'Cy' }] },
      { name: 'Ada, Cy' },
    ],
    ['a group DM without names', {}, { channelType: 'LANDING_DM', memberCount: 3, channelName: 'group' }, { name: 'group' }],
    ['another workspace', { workspaceId: 'ws-2' }, { channelType: 'CHANNEL', channelName: 'general' }, { name: 'general', icon: 'export' }],
    ['a public channel', {}, { channelType: 'CHANNEL', visibility: 'workspace', channelName: 'general' }, { name: 'general', icon: 'hash' }],
    ['a private channel', {}, { channelType: 'CHANNEL', visibility: 'private', channelName: 'ops' }, { name: 'ops', icon: 'lock' }],
    ['a live room', {}, { channelType: 'LIVE', channelName: 'standup' }, { name: 'standup' }],
    ['a thread', {}, { channelType: 'LANDING_THREAD', channelName: 'idea' }, { name: 'idea', icon: 'threads' }],
    ['no type', {}, { channelName: 'plain' }, { name: 'plain' }],
  ])('%s', (_what, extra, meta, display) => {
    expect(getNotificationChannelDisplay(notification(ENotificationType.Mention, meta, extra), 'ws-1')).toEqual(display);
  });

  test('an invitation shows its workspace', () => {
    expect(getNotificationChannelDisplay(notification(ENotificationType.AddedToWorkspace, { workspaceName: 'Acme' }), 'ws-1')).toEqual({ name: 'Acme' });
  });
});

test('tabs give their list filters; the Unread toggle narrows any tab', () => {
  expect(notificationListFilter(ENotificationTab.Unread)).toMatchObject({ isRead: false });
  expect(notificationListFilter(ENotificationTab.Mention)).toEqual({ types: [ENotificationType.Mention] });
  expect(notificationListFilter(ENotificationTab.Invite, true)).toEqual({
    types: [ENotificationType.AddedToWorkspace, ENotificationType.AddedToChannel],
    isRead: false,
  });
});
