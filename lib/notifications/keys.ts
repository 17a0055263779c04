// The notifications API's query keys.

export const NotificationQueryKeys = {
  all: ['notifications'] as const,
  lists: ['notifications', 'list'] as const,
  unreadCount: ['notifications', 'unread-count'] as const,
};
