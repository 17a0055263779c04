// Query keys of the caches this stream updates. Rooms follow the rooms API's keys; the landing and live keys sit
// beside them under "room".

export const RoomQueryKeys = {
  all: ['room'] as const,
  meta: (roomId: string) => ['room', 'room', roomId, 'meta'] as const,
  room: (roomId: string) => ['room', 'room', roomId] as const,
  allMeta: ['room', 'room'] as const,
  channelLists: (workspaceId: string) => ['room', 'channelList', workspaceId] as const,
  channelList: (workspaceId: string, scope: string, filter: string) => ['room', 'channelList', workspaceId, scope, filter] as const,
  repliesLayout: ['room', 'repliesLayout'] as const,
  landingThread: (workspaceId: string) => ['room', 'landingThread', workspaceId] as const,
  landingDm: (workspaceId: string) => ['room', 'landingDm', workspaceId] as const,
  landingLive: (workspaceId: string) => ['room', 'landingLive', workspaceId] as const,
  liveRooms: (workspaceId: string) => ['room', 'liveRooms', workspaceId] as const,
};

export const WORKSPACE_SCOPED_ROOM_KEYS = ['channelList', 'landingThread', 'landingDm', 'landingLive', 'liveRooms'] as const;

export const NotificationQueryKeys = {
  all: ['notifications'] as const,
  lists: ['notifications', 'list'] as const,
  unreadCount: ['notifications', 'unread-count'] as const,
};

export const UNREAD_FILTER = 'unread';
