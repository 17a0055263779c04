import { randomUUID } from 'node:crypto';

import { insertSorted, lowerBound, MessageIdMaker, removeSorted, upperBound, type RandomSource } from './ids';
import {
  CORVESSA_AGENT,
  CORVESSA_ID,
  DEFAULT_AGENT_MODEL,
  isRoot,
  type Bookmark,
  type ChatMessage,
  type ChatPerson,
  type ContentItem,
  type MembershipPolicy,
  type MessageRole,
  type ReplyMembership,
  type Room,
  type RoomKind,
  type RoomRole,
  type Section,
  type Visibility,
} from './model';

// The chat core in memory: rooms with their members and messages, and each person's read positions, sections and
// bookmarks. Every room keeps its message ids in sorted arrays (all, the room view, one per thread), so a page is
// two binary searches and a slice however long the room is.

export const PAGE_LIMIT_MAX = 100;

export type Direction = 'before' | 'after' | 'around';

export interface Page {
  ids: string[];
  nextBeforeMessageId: string | null;
  nextAfterMessageId: string | null;
}

/** One page of a sorted id list. The cursors are the page's outer ids, set only when more lies that way. */
export function pageOf(ids: readonly string[], limit: number, direction: Direction, anchor?: string): Page {
  let start: number;
  let end: number;
  if (direction === 'before') {
    end = anchor === undefined ? ids.length : lowerBound(ids, anchor);
    start = Math.max(0, end - limit);
  } else if (direction === 'after') {
    start = anchor === undefined ? 0 : upperBound(ids, anchor);
    end = Math.min(ids.length, start + limit);
  } else {
    const at = anchor === undefined ? ids.length : lowerBound(ids, anchor);
    start = Math.max(0, at - Math.floor(limit / 2));
    end = Math.min(ids.length, start + limit);
    start = Math.max(0, end - limit);
  }
  const page = ids.slice(start, end);
  return {
    ids: page,
    nextBeforeMessageId: start > 0 && page.length > 0 ? page[0] : null,
    nextAfterMessageId: end < ids.length && page.length > 0 ? page[page.length - 1] : null,
  };
}

export interface NewRoom {
  id?: string;
  kind: RoomKind;
  name: string;
  description?: string;
  visibility?: Visibility;
  membershipPolicy?: MembershipPolicy;
  repliesEnabled?: boolean | null;
  landing?: 'thread' | 'dm' | null;
  createdBy: string;
  members: [string, RoomRole][];
  at?: number;
}

export interface NewMessage {
  userId: string;
  role?: MessageRole;
  text?: string;
  content?: ContentItem[];
  at: number;
  threadRootId?: string | null;
  triggeringMessageId?: string | null;
  originalMessageId?: string | null;
  isBroadcast?: boolean;
}

export interface ReadWrite {
  roomId: string;
  threadRootId: string | null;
  userId: string;
  messageId: string;
  unread: boolean;
  position: string | null;
  at: number;
}

export type Access = { room: Room } | { error: 'not_found' | 'forbidden' | 'not_member'; room?: Room };

// Reaction times carry microseconds and only rise, so two changes in one millisecond still order.
let lastReactionMicros = 0;
export function reactionTime(now = Date.now()): string {
  lastReactionMicros = Math.max(now * 1000, lastReactionMicros + 1);
  const ms = Math.floor(lastReactionMicros / 1000);
  const micros = String(lastReactionMicros % 1000).padStart(3, '0');
  return new Date(ms).toISOString().replace(/Z$/, `${micros}+00:00`);
}

/** Told of what people write and react, once the seeded history is in (notifications are made from it). */
export interface StoreObserver {
  messageStored?(room: Room, message: ChatMessage): void;
  reactionAdded?(room: Room, message: ChatMessage, userId: string, emoji: string, at: number): void;
}

export class ChatStore {
  rooms = new Map<string, Room>();
  observers: StoreObserver[] = [];
  // Per person, the messages whose mention they marked read in their activities: no longer unread mentions.
  mentionsMarkedRead = new Map<string, Set<string>>();
  sections = new Map<string, Map<string, Section>>();
  bookmarks = new Map<string, Bookmark[]>();
  feedback: { roomId: string; messageId: string; userId: string; rating: string; issueType: string | null; details: string }[] = [];
  // Every read-position write, in the order it arrived, as tests look at it.
  readWrites: ReadWrite[] = [];
  // One id maker per room: ids rise within a room, and a room seeded with older times is not pushed forward.
  private idMakers = new Map<string, MessageIdMaker>();

  constructor(
    readonly workspaceId: string,
    // The workspace's people other than the agent: everyone who has signed in, and the seeded team.
    private readonly workspacePeople: () => Iterable<ChatPerson>,
  ) {}

  person(userId: string): ChatPerson | undefined {
    if (userId === CORVESSA_ID) return CORVESSA_AGENT;
    for (const person of this.workspacePeople()) if (person.userId === userId) return person;
    return undefined;
  }

  people(): ChatPerson[] {
    return [...this.workspacePeople(), CORVESSA_AGENT];
  }

  // ---- rooms and membership

  addRoom(input: NewRoom): Room {
    const at = input.at ?? Date.now();
    const room: Room = {
      id: input.id ?? randomUUID(),
      workspaceId: this.workspaceId,
      kind: input.kind,
      name: input.name,
      description: input.description ?? '',
      visibility: input.visibility ?? 'MEMBERS_ONLY',
      membershipPolicy: input.membershipPolicy ?? 'SUBSCRIBERS_ONLY',
      repliesEnabled: input.repliesEnabled ?? null,
      defaultAgent: DEFAULT_AGENT_MODEL,
      landing: input.landing ?? null,
      createdOn: at,
      updatedOn: at,
      createdBy: input.createdBy,
      members: new Map(input.members.map(([userId, role]) => [userId, { role, joinedAt: at }])),
      left: new Set(),
      invitations: new Set(),
      all: [],
      roomView: [],
      threads: new Map(),
      messages: new Map(),
      readPositions: new Map(),
      replyMemberships: new Map(),
    };
    this.rooms.set(room.id, room);
    return room;
  }

  isMember(room: Room, userId: string): boolean {
    if (room.members.has(userId)) return true;
    return room.membershipPolicy === 'WORKSPACE_MEMBERSHIP' && !room.left.has(userId) && this.person(userId) !== undefined;
  }

  memberIds(room: Room): string[] {
    const ids = new Set(room.members.keys());
    if (room.membershipPolicy === 'WORKSPACE_MEMBERSHIP') {
      for (const person of this.workspacePeople()) if (!room.left.has(person.userId)) ids.add(person.userId);
    }
    return [...ids];
  }

  roleOf(room: Room, userId: string): RoomRole | undefined {
    const member = room.members.get(userId);
    if (member) return member.role;
    return this.isMember(room, userId) ? 'MEMBER' : undefined;
  }

  canManage(room: Room, userId: string): boolean {
    const role = this.roleOf(room, userId);
    return role === 'OWNER' || role === 'ADMIN';
  }

  /** Whether the person may open the room at all: a member, or a channel the whole team can find. */
  canSee(room: Room, userId: string): boolean {
    return this.isMember(room, userId) || (room.kind === 'CHANNEL' && room.visibility === 'WORKSPACE');
  }

  access(roomId: string, userId: string, need: 'see' | 'member' = 'member'): Access {
    const room = this.rooms.get(roomId.toLowerCase());
    if (!room) return { error: 'not_found' };
    if (!this.canSee(room, userId)) return { error: 'forbidden' };
    if (need === 'member' && !this.isMember(room, userId)) return { error: 'not_member', room };
    return { room };
  }

  repliesOn(room: Room): boolean {
    if (room.repliesEnabled !== null) return room.repliesEnabled;
    return room.kind !== 'DM' && this.memberIds(room).length >= 5;
  }

  sectionOf(userId: string, roomId: string): Section | undefined {
    return this.sections.get(userId)?.get(roomId);
  }

  setSection(userId: string, roomId: string, section: Section | undefined): void {
    let mine = this.sections.get(userId);
    if (!mine) this.sections.set(userId, (mine = new Map()));
    if (section) mine.set(roomId, section);
    else mine.delete(roomId);
  }

  // ---- messages

  /** Sets where a room's ids take their random bits from (a fixed stream for the seeded history). */
  useIdSource(room: Room, source: RandomSource): void {
    this.idMakers.set(room.id, new MessageIdMaker(source));
  }

  addMessage(room: Room, input: NewMessage): ChatMessage {
    let maker = this.idMakers.get(room.id);
    if (!maker) this.idMakers.set(room.id, (maker = new MessageIdMaker()));
    const { id, ms } = maker.next(input.at);
    const content = input.content ?? [{ type: 'text', text: input.text ?? '', stream_index: 0 }];
    const rootId = input.threadRootId && input.threadRootId !== id ? input.threadRootId : null;
    const message: ChatMessage = {
      id,
      roomId: room.id,
      role: input.role ?? (input.userId === CORVESSA_ID ? 'assistant' : 'user'),
      content,
      at: ms,
      editedAt: null,
      userId: input.userId,
      threadRootId: rootId,
      triggeringMessageId: input.triggeringMessageId ?? null,
      originalMessageId: input.originalMessageId ?? null,
      isBroadcast: rootId !== null && input.isBroadcast === true,
      isDeleted: false,
      reactions: new Map(),
      reactionsUpdatedAt: null,
    };
    room.messages.set(id, message);
    insertSorted(room.all, id);
    if (rootId) {
      const root = room.messages.get(rootId);
      if (root) this.replyMembership(room, rootId, root.userId, true);
      let thread = room.threads.get(rootId);
      if (!thread) room.threads.set(rootId, (thread = { ids: [], participants: [] }));
      insertSorted(thread.ids, id);
      if (!thread.participants.includes(message.userId)) thread.participants.push(message.userId);
      if (message.isBroadcast) insertSorted(room.roomView, id);
    } else {
      insertSorted(room.roomView, id);
    }
    room.updatedOn = Math.max(room.updatedOn, ms);
    // Writing a message reads everything before it.
    this.markRead(room, message.userId, id, rootId);
    for (const observer of this.observers) observer.messageStored?.(room, message);
    return message;
  }

  /** The id list a history request pages over. */
  historyIds(room: Room, repliesView: boolean, threadRootId?: string): string[] {
    if (threadRootId) return room.threads.get(threadRootId)?.ids ?? [];
    return repliesView ? room.roomView : room.all;
  }

  // A thread root with replies from people stays as a tombstone; anything else is removed.
  deleteMessage(room: Room, message: ChatMessage): void {
    const thread = room.threads.get(message.id);
    const humanReplies = thread && thread.ids.length > 0 && !(thread.participants.length === 1 && thread.participants[0] === CORVESSA_ID);
    if (isRoot(message) && humanReplies) {
      message.isDeleted = true;
      message.content = [];
      message.reactions.clear();
      return;
    }
    room.messages.delete(message.id);
    removeSorted(room.all, message.id);
    removeSorted(room.roomView, message.id);
    if (message.threadRootId) {
      const parent = room.threads.get(message.threadRootId);
      if (parent) {
        removeSorted(parent.ids, message.id);
        parent.participants = [...new Set(parent.ids.map((id) => room.messages.get(id)!.userId))];
      }
    } else if (thread) {
      for (const id of thread.ids) {
        room.messages.delete(id);
        removeSorted(room.all, id);
        removeSorted(room.roomView, id);
      }
      room.threads.delete(message.id);
      room.replyMemberships.delete(message.id);
    }
    for (const list of this.bookmarks.values()) {
      const at = list.findIndex((b) => b.messageId === message.id);
      if (at >= 0) list.splice(at, 1);
    }
  }

  react(message: ChatMessage, userId: string, emoji: string, action: 'add' | 'remove'): void {
    const users = message.reactions.get(emoji) ?? [];
    const has = users.includes(userId);
    if (action === 'add' && !has) {
      message.reactions.set(emoji, [...users, userId]);
      for (const observer of this.observers) observer.reactionAdded?.(this.rooms.get(message.roomId)!, message, userId, emoji, Date.now());
    }
    if (action === 'remove' && has) {
      const rest = users.filter((u) => u !== userId);
      if (rest.length) message.reactions.set(emoji, rest);
      else message.reactions.delete(emoji);
    }
    message.reactionsUpdatedAt = reactionTime();
  }

  // ---- read positions (ids compare as text; a position only moves forward here)

  markRead(room: Room, userId: string, messageId: string, threadRootId: string | null = null): string | null {
    if (threadRootId) {
      const membership = this.replyMembership(room, threadRootId, userId, true)!;
      if (!membership.lastReadMessageId || membership.lastReadMessageId < messageId) membership.lastReadMessageId = messageId;
      return membership.lastReadMessageId;
    }
    const current = room.readPositions.get(userId);
    if (!current || current < messageId) room.readPositions.set(userId, messageId);
    return room.readPositions.get(userId) ?? null;
  }

  /** Moves the position back so that `messageId` is the first unread message; gives the new position. */
  markUnread(room: Room, userId: string, ids: readonly string[], messageId: string, threadRootId: string | null = null): string | null {
    const at = lowerBound(ids, messageId);
    const position = at > 0 ? ids[at - 1] : null;
    if (threadRootId) this.replyMembership(room, threadRootId, userId, true)!.lastReadMessageId = position;
    else room.readPositions.set(userId, position);
    return position;
  }

  replyMembership(room: Room, rootId: string, userId: string, create = false): ReplyMembership | undefined {
    let byUser = room.replyMemberships.get(rootId);
    if (!byUser) {
      if (!create) return undefined;
      room.replyMemberships.set(rootId, (byUser = new Map()));
    }
    let membership = byUser.get(userId);
    if (!membership && create) byUser.set(userId, (membership = { lastReadMessageId: null, level: 'FOLLOWING' }));
    return membership;
  }

  /** Messages of the room view after the person's read position written by others, counted from the end. */
  unreadCount(room: Room, userId: string): number {
    return this.unreadMessages(room, userId).length;
  }

  /** Of those, the ones that mention the person (less those whose mention they marked read). */
  unreadMentionCount(room: Room, userId: string): number {
    const mention = `mention://${userId}`;
    const markedRead = this.mentionsMarkedRead.get(userId);
    return this.unreadMessages(room, userId).filter(
      (message) => !markedRead?.has(message.id) && message.content.some((item) => typeof item.text === 'string' && item.text.includes(mention)),
    ).length;
  }

  private unreadMessages(room: Room, userId: string): ChatMessage[] {
    const ids = this.historyIds(room, this.repliesOn(room));
    const position = room.readPositions.get(userId) ?? null;
    const from = position ? upperBound(ids, position) : 0;
    const unread: ChatMessage[] = [];
    for (let i = from; i < ids.length; i += 1) {
      const message = room.messages.get(ids[i])!;
      if (message.userId !== userId && !message.isDeleted) unread.push(message);
    }
    return unread;
  }

  lastMessage(room: Room): ChatMessage | undefined {
    const ids = this.historyIds(room, this.repliesOn(room));
    for (let i = ids.length - 1; i >= 0; i -= 1) {
      const message = room.messages.get(ids[i])!;
      if (!message.isDeleted) return message;
    }
    return undefined;
  }

  bookmarksOf(userId: string): Bookmark[] {
    let list = this.bookmarks.get(userId);
    if (!list) this.bookmarks.set(userId, (list = []));
    return list;
  }
}
