// The rooms API's query keys. The landing and live keys sit beside them under "room".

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

export const UNREAD_FILTER = 'unread';

export function isRoomListKey(key: readonly unknown[], workspaceId?: string): boolean {
  return key[0] === 'room' && key[1] === 'channelList' && (workspaceId === undefined || key[2] === workspaceId);
}

export function isUnreadListKey(key: readonly unknown[]): boolean {
  return key[0] === 'room' && key[1] === 'channelList' && key.length === 5 && key[4] === UNREAD_FILTER;
}

export function isRoomMetaKey(key: readonly unknown[], roomId?: string): boolean {
  return key[0] === 'room' && key[1] === 'room' && key[3] === 'meta' && (roomId === undefined || key[2] === roomId);
}

/** A room's own queries other than its metadata. */
export function isRoomDetailKey(key: readonly unknown[], roomId: string): boolean {
  return key[0] === 'room' && key[1] === 'room' && key[2] === roomId && key[3] !== 'meta';
}

/** The workspace a workspace-scoped room key belongs to. */
export function workspaceOfRoomKey(key: readonly unknown[]): string | undefined {
  return key[0] === 'room' && (WORKSPACE_SCOPED_ROOM_KEYS as readonly unknown[]).includes(key[1]) && typeof key[2] === 'string' ? key[2] : undefined;
}
