import type { Message, ReplyMembership, ReplyMetadata } from '@/lib/messages';

export { ENotificationLevel } from '@/lib/messages';

// Room records and their enumerations, with the wire values the service uses.

export enum ERoomType {
  Channel = 'channel',
  Thread = 'thread',
  DirectMessage = 'direct_message',
  Live = 'live',
}

export enum ERoomRole {
  Member = 'MEMBER',
  Owner = 'OWNER',
  Admin = 'ADMIN',
  Guest = 'GUEST',
}

export enum ESectionSystemKey {
  Starred = 'starred',
  Channels = 'channels',
  Dms = 'dms',
  PrivateThreads = 'private_threads',
  SharedThreads = 'shared_threads',
  ExternalThreads = 'external_threads',
  ExternalDms = 'external_dms',
  ThreadsSharedByMe = 'threads_shared_by_me',
  ThreadsSharedWithMe = 'threads_shared_with_me',
  Archives = 'archives',
}

export const CHANNEL_LIST_SCOPES = ['all', 'threads', 'channels', 'dms'] as const;
export type ChannelListScope = (typeof CHANNEL_LIST_SCOPES)[number];

export enum ELastMessageSenderType {
  User = 'user',
  Bot = 'bot',
}

export enum EChannelVisibility {
  MembersOnly = 'MEMBERS_ONLY',
  Group = 'GROUP',
  Workspace = 'WORKSPACE',
}

export enum EChannelMembershipPolicy {
  SubscribersOnly = 'SUBSCRIBERS_ONLY',
  WorkspaceMembership = 'WORKSPACE_MEMBERSHIP',
}

export enum ESearchChannelType {
  DM = 'DM',
  NonDM = 'NON_DM',
  Channel = 'CHANNEL',
  Channels = 'CHANNELS',
  Private = 'PRIVATE',
  Shared = 'SHARED',
}

export function normalizeRoomRole(role: unknown): ERoomRole {
  const text = typeof role === 'string' ? role.toUpperCase() : '';
  if (text === 'OWNER') return ERoomRole.Owner;
  if (text === 'ADMIN' || text === 'ADMINISTRATOR') return ERoomRole.Admin;
  if (text === 'MEMBER') return ERoomRole.Member;
  return ERoomRole.Guest;
}

export type RoomMetaType = 'DM' | 'CHANNEL' | 'THREAD' | 'LIVE' | 'LANDING_DM' | 'LANDING_LIVE' | 'LANDING_THREAD';

export interface RoomMeta {
  id: string;
  workspaceId?: string;
  name?: string;
  displayName?: string;
  canonicalName?: string;
  type?: RoomMetaType | string;
  isDm?: boolean;
  isThread?: boolean;
  isLive?: boolean;
  isMember?: boolean;
  canJoin?: boolean;
  isStarred?: boolean;
  isArchivedByUser?: boolean;
  systemKey?: ESectionSystemKey | string;
  memberCount?: number;
  membershipPolicy?: EChannelMembershipPolicy | string;
  repliesEnabled?: boolean | null;
  lastReadMessageId?: string | null;
  channelSettings?: { agentSettings?: { defaultAgent?: unknown }; privateDesktopId?: string | null; [key: string]: unknown };
  createdOn?: string;
  updatedOn?: string;
  [key: string]: unknown;
}

export interface ChannelListRoom {
  id: string;
  name?: string;
  displayName?: string;
  type?: string;
  isDm?: boolean;
  isThread?: boolean;
  isLive?: boolean;
  isStarred?: boolean;
  ownershipLevel?: ERoomRole;
  systemKey?: string;
  originalSystemKey?: string;
  lastReadMessageId?: string | null;
  lastMessagePreview?: unknown;
  lastMessageSenderId?: unknown;
  updatedOn?: string;
  [key: string]: unknown;
}

export interface ChannelListPage {
  success?: boolean;
  rooms: ChannelListRoom[];
  starred?: ChannelListRoom[];
  nextCursor?: string | null;
  starredNextCursor?: string | null;
  starredNextCursorKey?: string | null;
}

export type RepliesLayoutChannelType = 'live' | 'direct_message' | 'channel';

export interface RepliesLayoutThread {
  replyRootId: string;
  workspaceId?: string;
  channelId: string;
  channelName?: string;
  channelType?: RepliesLayoutChannelType;
  rootMessage: Message;
  latestMessages: Message[];
  replyMembership?: ReplyMembership | null;
  replyMetadata?: ReplyMetadata | null;
  [key: string]: unknown;
}

export interface RepliesLayoutPage {
  success?: boolean;
  threads: RepliesLayoutThread[];
  nextBeforeReplyRootId?: string | null;
}
