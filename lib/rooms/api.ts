import { apiFetch, versionedPath, withQuery } from '@/lib/api';

import {
  ERoomType,
  normalizeRoomRole,
  type ChannelListPage,
  type ChannelListRoom,
  type ESectionSystemKey,
  type RepliesLayoutPage,
  type RoomMeta,
} from './types';

// The rooms (channels) API, the layout and list API, and the model catalogue call that sits beside them. Paths are
// versioned once, when the module loads.

export const CHANNELS_PATH = versionedPath('/api/channels');
const LAYOUT_PATH = versionedPath('/api/channels_layout');
const REPLIES_LAYOUT_PATH = versionedPath('/api/replies_layout');

const seg = encodeURIComponent;
const roomPath = (roomId: string) => `${CHANNELS_PATH}/${seg(roomId)}`;

// ---- rooms

export interface CreateRoomRequest {
  message?: string;
  name?: string;
  type?: ERoomType;
  dmUserIds?: string[];
  visibility?: string;
  membershipPolicy?: string;
}

export function createRoom(request: CreateRoomRequest): Promise<RoomMeta> {
  return apiFetch<RoomMeta>(CHANNELS_PATH, {
    method: 'POST',
    body: {
      message: request.message,
      name: request.name,
      is_thread: request.type === ERoomType.Thread,
      dm_user_ids: request.dmUserIds,
      visibility: request.visibility,
      membership_policy: request.membershipPolicy,
    },
  });
}

export function upsertLandingThread(): Promise<RoomMeta> {
  return apiFetch<RoomMeta>(`${CHANNELS_PATH}/landing-thread`, { method: 'PUT' });
}

export interface LandingDm {
  channelId?: string;
  [key: string]: unknown;
}

export function upsertLandingDm(): Promise<LandingDm> {
  return apiFetch<LandingDm>(`${CHANNELS_PATH}/landing-dm`, { method: 'PUT' });
}

export interface ExistingDm {
  exists: boolean;
  channelId?: string | null;
}

export function findExistingDm(userIds: string[]): Promise<ExistingDm> {
  return apiFetch<ExistingDm>(`${CHANNELS_PATH}/find-dm`, { method: 'POST', body: { user_ids: userIds }, readOnly: true });
}

export interface ChannelOwnership {
  canTransfer: boolean;
  canRecover: boolean;
  canAssignAdmin: boolean;
}

export function getChannelOwnership(roomId: string): Promise<ChannelOwnership> {
  return apiFetch<ChannelOwnership>(`${roomPath(roomId)}/ownership`);
}

export async function transferChannelOwnership(roomId: string, userId: string, action: string): Promise<void> {
  await apiFetch(`${roomPath(roomId)}/ownership`, { method: 'POST', body: { userId, action } });
}

export async function deleteRoom(roomId: string): Promise<void> {
  await apiFetch(roomPath(roomId), { method: 'DELETE' });
}

export function getRoomMeta(roomId: string, signal?: AbortSignal): Promise<RoomMeta> {
  return apiFetch<{ meta: RoomMeta }, RoomMeta>(`${roomPath(roomId)}/meta`, { signal }, (reply) => reply.meta);
}

export async function updateRoomMeta(roomId: string, changes: Record<string, unknown>): Promise<void> {
  await apiFetch(`${roomPath(roomId)}/meta`, { method: 'PUT', body: changes });
}

export async function joinChannel(roomId: string): Promise<void> {
  await apiFetch(`${roomPath(roomId)}/join`, { method: 'POST' });
}

export function getChannelAccessSchema(roomId: string): Promise<unknown> {
  return apiFetch<{ accessSchema?: unknown }, unknown>(`${roomPath(roomId)}/access-schema`, {}, (reply) => reply.accessSchema);
}

export async function convertRoom(roomId: string, request: Record<string, unknown>): Promise<void> {
  await apiFetch(`${roomPath(roomId)}/convert`, { method: 'POST', body: request });
}

// ---- members

export interface RoomMember {
  id?: string;
  userId?: string;
  name?: string;
  email?: string;
  role?: string;
  [key: string]: unknown;
}

export function getRoomMembers(roomId: string): Promise<RoomMember[]> {
  return apiFetch<RoomMember[]>(`${roomPath(roomId)}/members`);
}

/** Members by user id; no request for no ids. The map is keyed by user id, which the key conversion leaves alone. */
export async function getRoomMembersByIds(roomId: string, ids: readonly string[]): Promise<Record<string, RoomMember>> {
  if (ids.length === 0) return {};
  const reply = await apiFetch<{ members?: Record<string, RoomMember> }>(`${roomPath(roomId)}/members/by-ids`, {
    method: 'POST',
    body: { ids },
    readOnly: true,
  });
  return reply?.members ?? {};
}

export interface SearchChannelsRequest {
  q?: string;
  limit?: number;
  offset?: number;
  channelType?: string;
}

export function searchChannels(request: SearchChannelsRequest = {}): Promise<unknown> {
  return apiFetch(
    withQuery(`${CHANNELS_PATH}/search`, {
      q: request.q || undefined,
      limit: request.limit ?? 10,
      offset: request.offset ?? undefined,
      channel_type: request.channelType || undefined,
    }),
  );
}

export interface MemberSearchReply {
  members?: RoomMember[];
  [key: string]: unknown;
}

export async function searchRoomMembers(roomId: string, request: { q?: string; limit?: number; cursor?: string | null } = {}): Promise<MemberSearchReply> {
  const reply = await apiFetch<MemberSearchReply>(
    withQuery(`${roomPath(roomId)}/members/search`, {
      q: request.q || undefined,
      limit: request.limit ?? 20,
      cursor: request.cursor || undefined,
    }),
  );
  if (!Array.isArray(reply?.members)) return reply;
  return { ...reply, members: reply.members.map((member) => (member.userId ? { ...member, id: member.userId } : member)) };
}

export function searchRoomMentions(roomId: string, request: { workspaceId?: string; q?: string; limit?: number }): Promise<unknown> {
  return apiFetch(
    withQuery(`${roomPath(roomId)}/mentions/search`, {
      workspace_id: request.workspaceId,
      q: request.q,
      limit: request.limit ?? 5,
    }),
  );
}

export interface BatchAddResult {
  email?: string | null;
  userId?: string | null;
  success?: boolean;
  invited?: boolean;
  error?: string | null;
}

export interface BatchAddReply {
  results?: BatchAddResult[];
  addedCount?: number;
  invitedCount?: number;
  errorCount?: number;
}

/** Adds people in one batch; the reply counts who was added, invited or refused. */
export async function batchAddRoomMembers(roomId: string, additions: Record<string, unknown>): Promise<BatchAddReply> {
  return (await apiFetch<BatchAddReply>(`${roomPath(roomId)}/members/batch`, { method: 'POST', body: additions })) ?? {};
}

export async function removeRoomMember(roomId: string, userId: string): Promise<void> {
  await apiFetch(`${roomPath(roomId)}/members/${seg(userId)}`, { method: 'DELETE' });
}

export function canLeaveRoom(roomId: string): Promise<unknown> {
  return apiFetch(`${roomPath(roomId)}/members/can-leave`);
}

export async function cancelChannelInvitation(roomId: string, email: string): Promise<void> {
  await apiFetch(`${roomPath(roomId)}/invitations/cancel`, { method: 'POST', body: { email } });
}

export async function updateMemberRole(roomId: string, userId: string, role: string): Promise<void> {
  await apiFetch(`${roomPath(roomId)}/members/${seg(userId)}`, { method: 'PATCH', body: { role } });
}

export interface MemberAddPreviewRequest {
  emails: string[];
  participants?: unknown[];
  askWorkspaceMembership?: boolean;
}

export function previewRoomMemberAdds(roomId: string, request: MemberAddPreviewRequest): Promise<unknown> {
  return apiFetch(`${roomPath(roomId)}/members/preview`, {
    method: 'POST',
    readOnly: true,
    body: {
      emails: request.emails,
      participants: request.participants && request.participants.length > 0 ? request.participants : undefined,
      ask_workspace_membership: request.askWorkspaceMembership === true ? true : undefined,
    },
  });
}

// ---- read positions

export interface ReadPositionReply {
  lastReadMessageId?: string | null;
  [key: string]: unknown;
}

export async function updateLastReadMessageId(roomId: string, messageId: string): Promise<void> {
  await apiFetch(`${roomPath(roomId)}/last_read_message`, { method: 'POST', body: { message_id: messageId } });
}

/** Moves the room's read position back; the reply names the position the service settled on. */
export function markChannelUnread(roomId: string, messageId: string): Promise<ReadPositionReply> {
  return apiFetch<ReadPositionReply>(`${roomPath(roomId)}/last_read_message/unread`, { method: 'POST', body: { message_id: messageId } });
}

export async function updateLastReadThreadReply(roomId: string, replyRootId: string, messageId: string): Promise<void> {
  await apiFetch(`${roomPath(roomId)}/replies/${seg(replyRootId)}/last_read_message`, { method: 'POST', body: { message_id: messageId } });
}

export function markThreadUnread(roomId: string, replyRootId: string, messageId: string): Promise<ReadPositionReply> {
  return apiFetch<ReadPositionReply>(`${roomPath(roomId)}/replies/${seg(replyRootId)}/last_read_message/unread`, {
    method: 'POST',
    body: { message_id: messageId },
  });
}

export async function updateReplyNotification(roomId: string, replyRootId: string, notificationLevel: string): Promise<void> {
  await apiFetch(`${roomPath(roomId)}/replies/${seg(replyRootId)}/notification`, {
    method: 'PATCH',
    body: { notification_level: notificationLevel },
  });
}

// ---- layout and lists

export async function setPreference(workspaceId: string, channelId: string, section: ESectionSystemKey | string): Promise<void> {
  await apiFetch(`${LAYOUT_PATH}/preferences/${seg(workspaceId)}/${seg(channelId)}`, { method: 'PUT', body: { section } });
}

const NO_CACHE = { 'Cache-Control': 'no-cache' };

export function getRepliesLayout(request: { beforeReplyRootId?: string | null; limit?: number } = {}, signal?: AbortSignal): Promise<RepliesLayoutPage> {
  const path = withQuery(REPLIES_LAYOUT_PATH, {
    before_reply_root_id: request.beforeReplyRootId || undefined,
    limit: request.limit,
  });
  return apiFetch<Partial<RepliesLayoutPage>, RepliesLayoutPage>(path, { headers: NO_CACHE, signal }, (reply) => ({
    success: reply?.success,
    threads: reply?.threads ?? [],
    nextBeforeReplyRootId: reply?.nextBeforeReplyRootId ?? null,
  }));
}

export interface ChannelListRequest {
  scope: string;
  filter?: string;
  cursor?: string | null;
  limit?: number;
  forceRefresh?: boolean;
  signal?: AbortSignal;
}

function normalizeListRoom(room: ChannelListRoom): ChannelListRoom {
  return {
    ...room,
    ownershipLevel: normalizeRoomRole(room.ownershipLevel),
    originalSystemKey: room.originalSystemKey ?? room.systemKey,
  };
}

export function getChannelList(request: ChannelListRequest): Promise<ChannelListPage> {
  const path = withQuery(`${CHANNELS_PATH}/list`, {
    scope: request.scope,
    filter: request.filter && request.filter !== 'all' ? request.filter : undefined,
    cursor: request.cursor || undefined,
    limit: request.limit,
  });
  const headers: Record<string, string> = { ...NO_CACHE };
  if (request.forceRefresh) headers['X-Force-Refresh'] = '1';
  return apiFetch<Partial<ChannelListPage>, ChannelListPage>(path, { headers, signal: request.signal }, (reply) => {
    const page: ChannelListPage = {
      success: reply?.success,
      rooms: (reply?.rooms ?? []).map(normalizeListRoom),
      nextCursor: reply?.nextCursor ?? null,
      starredNextCursor: reply?.starredNextCursor ?? null,
      starredNextCursorKey: reply?.starredNextCursorKey ?? null,
    };
    if (Array.isArray(reply?.starred)) page.starred = reply.starred.map(normalizeListRoom);
    return page;
  });
}
