import { ERoomType, ESectionSystemKey, type RoomMeta } from './types';

// Facts about a room read from its metadata or its list entry.

type RoomFacts = Partial<Pick<RoomMeta, 'id' | 'name' | 'displayName' | 'type' | 'isDm' | 'isThread' | 'memberCount' | 'repliesEnabled'>>;

export function getRoomType(room: Pick<RoomFacts, 'isDm' | 'isThread'>): ERoomType {
  if (room.isDm) return ERoomType.DirectMessage;
  if (room.isThread) return ERoomType.Thread;
  return ERoomType.Channel;
}

export function roomDisplayName(room: RoomFacts): string | undefined {
  if (room.isDm && room.displayName) return room.displayName;
  return room.name;
}

const CREATABLE_SECTIONS = new Set<string>([ESectionSystemKey.PrivateThreads, ESectionSystemKey.Channels, ESectionSystemKey.Dms]);

export function canCreateRoom(systemKey: string | null | undefined): boolean {
  return !!systemKey && CREATABLE_SECTIONS.has(systemKey);
}

const THREAD_SECTIONS = new Set<string>([
  ESectionSystemKey.PrivateThreads,
  ESectionSystemKey.SharedThreads,
  ESectionSystemKey.ExternalThreads,
  ESectionSystemKey.ThreadsSharedByMe,
  ESectionSystemKey.ThreadsSharedWithMe,
]);

export function getRoomTypeFromSystemKey(systemKey: string | null | undefined): ERoomType | undefined {
  if (!systemKey) return undefined;
  if (THREAD_SECTIONS.has(systemKey)) return ERoomType.Thread;
  if (systemKey === ESectionSystemKey.Channels) return ERoomType.Channel;
  if (systemKey === ESectionSystemKey.Dms || systemKey === ESectionSystemKey.ExternalDms) return ERoomType.DirectMessage;
  return undefined;
}

export const LANDING_THREAD_NAME = 'Untitled New Thread';

export function isLandingThread(room: Pick<RoomFacts, 'type'> | null | undefined): boolean {
  return room?.type === 'LANDING_THREAD';
}

export function isLandingRoom(room: Pick<RoomFacts, 'type'> | null | undefined): boolean {
  return typeof room?.type === 'string' && room.type.startsWith('LANDING_');
}

// Rooms whose title the agent is still writing.
const pendingTitles = new Set<string>();

export function markThreadTitlePending(roomId: string, pending: boolean): void {
  if (pending) pendingTitles.add(roomId);
  else pendingTitles.delete(roomId);
}

export function isThreadTitlePending(room: RoomFacts | null | undefined): boolean {
  if (!room || room.isDm) return false;
  if (isLandingThread(room)) return true;
  return room.name === LANDING_THREAD_NAME && !!room.id && pendingTitles.has(room.id);
}

/** The name a room's page shows; nothing while its title is pending or when it has none. */
export function getRoomPageName(room: RoomFacts | null | undefined): string | undefined {
  if (!room || isThreadTitlePending(room)) return undefined;
  return roomDisplayName(room) || undefined;
}

const UUID = /^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$/i;

/** The other participants of a direct message named "dm:<uuid>:<uuid>…"; the user alone when no other is left. */
export function getDmParticipantUserIds(canonicalName: string | null | undefined, currentUserId: string | null | undefined): string[] {
  if (!canonicalName || !canonicalName.startsWith('dm:')) return [];
  const ids = canonicalName.slice(3).split(':');
  if (ids.length === 0 || !ids.every((id) => UUID.test(id))) return [];
  const others = ids.filter((id) => id !== currentUserId);
  if (others.length > 0) return others;
  return currentUserId ? [currentUserId] : [];
}

/** The single peer of a direct message of exactly two members. */
export function oneToOneDmPeerId(room: Pick<RoomMeta, 'isDm' | 'memberCount' | 'canonicalName'> | null | undefined, currentUserId: string | null | undefined): string | undefined {
  if (!room?.isDm || room.memberCount !== 2) return undefined;
  const ids = getDmParticipantUserIds(room.canonicalName, currentUserId);
  return ids.length === 1 ? ids[0] : undefined;
}

export function isGroupDmRoom(room: Pick<RoomMeta, 'isDm' | 'memberCount'> | null | undefined): boolean {
  return !!room?.isDm && (room.memberCount ?? 0) > 2;
}

export const REPLIES_MIN_MEMBERS = 5;

/** Replies follow the room's own setting; by default they are on in rooms other than direct messages of at least five. */
export function getRepliesEnabled(meta: Pick<RoomFacts, 'isDm' | 'memberCount' | 'repliesEnabled'> | null | undefined): boolean {
  if (!meta) return false;
  if (meta.repliesEnabled === true || meta.repliesEnabled === false) return meta.repliesEnabled;
  if (meta.isDm) return false;
  return (meta.memberCount ?? 1) >= REPLIES_MIN_MEMBERS;
}
