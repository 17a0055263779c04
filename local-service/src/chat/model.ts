// The chat core's records. Times are milliseconds; the wire forms are made in wire.ts.

export const CORVESSA_ID = '00000000-0000-0000-0000-000000000001';
export const CORVESSA_AGENT = { userId: CORVESSA_ID, name: 'Corvessa', email: 'corvessa@corvessa.chat' };
export const DEFAULT_AGENT_MODEL = 'brontell-pro';
export const LANDING_THREAD_NAME = 'Untitled New Thread';
export const LANDING_DM_NAME = 'Untitled New Message';
export const MAX_ROOM_NAME_LENGTH = 30;

export type RoomKind = 'CHANNEL' | 'DM' | 'THREAD';
export type Visibility = 'MEMBERS_ONLY' | 'GROUP' | 'WORKSPACE';
export type MembershipPolicy = 'SUBSCRIBERS_ONLY' | 'WORKSPACE_MEMBERSHIP';
export type RoomRole = 'OWNER' | 'ADMIN' | 'MEMBER' | 'GUEST';
export type Section = 'starred' | 'archives';
export type NotificationLevel = 'FOLLOWING' | 'MUTED';
export type MessageRole = 'user' | 'assistant' | 'system';

export const VISIBILITIES: readonly Visibility[] = ['MEMBERS_ONLY', 'GROUP', 'WORKSPACE'];
export const MEMBERSHIP_POLICIES: readonly MembershipPolicy[] = ['SUBSCRIBERS_ONLY', 'WORKSPACE_MEMBERSHIP'];
export const ROOM_ROLES: readonly RoomRole[] = ['OWNER', 'ADMIN', 'MEMBER', 'GUEST'];
export const SECTION_KEYS = [
  'starred',
  'channels',
  'dms',
  'private_threads',
  'shared_threads',
  'external_threads',
  'external_dms',
  'threads_shared_by_me',
  'threads_shared_with_me',
  'archives',
] as const;
export const CHANNEL_LIST_SCOPES = ['all', 'threads', 'channels', 'dms'] as const;
export type ChannelListScope = (typeof CHANNEL_LIST_SCOPES)[number];

export interface ChatPerson {
  userId: string;
  name: string;
  email: string;
}

export interface ContentItem {
  type: string;
  stream_index: number;
  text?: string;
  [key: string]: unknown;
}

export interface ChatMessage {
  id: string;
  roomId: string;
  role: MessageRole;
  content: ContentItem[];
  at: number;
  editedAt: number | null;
  userId: string;
  threadRootId: string | null;
  triggeringMessageId: string | null;
  originalMessageId: string | null;
  isBroadcast: boolean;
  isDeleted: boolean;
  // emoji -> user ids in the order they reacted
  reactions: Map<string, string[]>;
  // time of the last reaction change, with microsecond digits
  reactionsUpdatedAt: string | null;
  // for an agent's answer: the run that wrote it, in its wire form
  agentSession?: Record<string, unknown>;
  // and which of the run's outputs it stands for, in its wire form
  agentSessionSummary?: Record<string, unknown>;
}

export interface ThreadState {
  // reply ids, ascending
  ids: string[];
  // reply authors in the order they first replied
  participants: string[];
}

export interface ReplyMembership {
  lastReadMessageId: string | null;
  level: NotificationLevel;
}

export interface RoomMember {
  role: RoomRole;
  joinedAt: number;
}

export interface Room {
  id: string;
  workspaceId: string;
  kind: RoomKind;
  name: string;
  description: string;
  visibility: Visibility;
  membershipPolicy: MembershipPolicy;
  repliesEnabled: boolean | null;
  defaultAgent: string;
  landing: 'thread' | 'dm' | null;
  // a live call's room: the prepared one not yet used, or a call
  live?: 'landing' | 'call';
  createdOn: number;
  updatedOn: number;
  createdBy: string;
  members: Map<string, RoomMember>;
  // people who left a channel the whole team is subscribed to
  left: Set<string>;
  invitations: Set<string>;
  // every message id, ascending
  all: string[];
  // what the room shows with replies on: thread roots and broadcast replies, ascending
  roomView: string[];
  threads: Map<string, ThreadState>;
  messages: Map<string, ChatMessage>;
  readPositions: Map<string, string | null>;
  // reply root id -> user id -> membership
  replyMemberships: Map<string, Map<string, ReplyMembership>>;
}

export interface Bookmark {
  id: string;
  roomId: string;
  messageId: string;
  at: number;
}

export const isRoot = (message: Pick<ChatMessage, 'id' | 'threadRootId'>) => !message.threadRootId || message.threadRootId === message.id;

export function messageText(message: ChatMessage): string {
  return message.content
    .map((item) => (typeof item.text === 'string' ? item.text : ''))
    .filter(Boolean)
    .join('\n')
    .trim();
}

/** A room name as the client checks it: at most 30 code points, no control or invisible characters. */
export function roomNameProblem(name: string): string | undefined {
  const trimmed = name.trim();
  if ([...trimmed].length > MAX_ROOM_NAME_LENGTH) return `Name must be less than ${MAX_ROOM_NAME_LENGTH} characters`;
  const invisible = /[\p{Cc}\p{Cf}\p{Zl}\p{Zp}\p{Default_Ignorable_Code_Point}\p{Noncharacter_Code_Point}\u2800]/u;
  for (const char of trimmed) {
    if (char === '\u200c' || char === '\u200d' || char === '\ufe0e' || char === '\ufe0f') continue;
    const cp = char.codePointAt(0)!;
    if (cp >= 0xe0100 && cp <= 0xe01ef) continue;
    if (invisible.test(char)) return 'Name cannot contain control or invisible characters';
  }
  if (!/[\p{L}\p{N}\p{P}\p{S}]/u.test(trimmed)) return 'Name is required';
  if (/\s{2,}/u.test(trimmed)) return 'Name cannot contain consecutive spaces';
  return undefined;
}
