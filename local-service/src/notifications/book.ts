import { randomUUID } from 'node:crypto';

import { CORVESSA_ID, isRoot, messageText, type ChatMessage, type Room } from '../chat/model';
import type { ChatStore } from '../chat/store';

// Each person's activity notifications, made as the chat core stores messages and reactions: a mention, a reply in
// a thread they started or joined, a reaction to their message. Replies and reactions are grouped while unread: a
// new one updates the unread row instead of adding another.

export type NotificationType = 'MENTION' | 'THREAD_REPLY' | 'REACTION';

export interface NotificationRecord {
  id: string;
  type: NotificationType;
  userId: string;
  roomId: string;
  workspaceId: string;
  title: string;
  message: string;
  createdAt: number;
  // rises with every change, so rows of one millisecond still order
  seq: number;
  // An explicit mark; without one a mention or reply counts as read once the person's read position passes it.
  readMark: { read: boolean; at: number } | null;
  meta: Record<string, unknown>;
  // grouping: the people in the order they first acted, and how many acts the row stands for
  actors: string[];
  acts: number;
  emojis: string[];
}

export type NotificationListener = (record: NotificationRecord) => void;

const MENTION = /mention:\/\/([0-9a-fA-F-]{36})/g;

export function mentionedIds(message: ChatMessage): string[] {
  const ids = new Set<string>();
  for (const item of message.content) {
    if (typeof item.text !== 'string') continue;
    for (const match of item.text.matchAll(MENTION)) ids.add(match[1].toLowerCase());
  }
  return [...ids];
}

const PREVIEW_MAX = 200;
const preview = (message: ChatMessage) => messageText(message).slice(0, PREVIEW_MAX);

export class NotificationBook {
  private readonly byUser = new Map<string, NotificationRecord[]>();
  private seq = 0;

  constructor(
    private readonly store: ChatStore,
    private readonly onNew: NotificationListener = () => undefined,
  ) {}

  of(userId: string): NotificationRecord[] {
    let list = this.byUser.get(userId);
    if (!list) this.byUser.set(userId, (list = []));
    return list;
  }

  find(userId: string, id: string): NotificationRecord | undefined {
    return this.of(userId).find((n) => n.id === id.toLowerCase());
  }

  isRead(record: NotificationRecord): boolean {
    if (record.readMark) return record.readMark.read;
    const room = this.store.rooms.get(record.roomId);
    const messageId = typeof record.meta.message_id === 'string' ? record.meta.message_id : undefined;
    if (!room || !messageId || record.type === 'REACTION') return false;
    const rootId = typeof record.meta.thread_root_id === 'string' ? record.meta.thread_root_id : null;
    const position = rootId && rootId !== messageId ? this.store.replyMembership(room, rootId, record.userId)?.lastReadMessageId : room.readPositions.get(record.userId);
    return !!position && position >= messageId;
  }

  private roomMeta(room: Room): Record<string, unknown> {
    const members = this.store.memberIds(room);
    return {
      channel_name: room.name,
      channel_type: room.kind,
      visibility: room.visibility === 'WORKSPACE' ? 'workspace' : 'private',
      member_count: members.length,
      has_external_member: false,
      participants: members.map((userId) => ({ user_id: userId, name: this.store.person(userId)?.name ?? '' })),
    };
  }

  private name(userId: string): string {
    return this.store.person(userId)?.name ?? '';
  }

  private add(record: Omit<NotificationRecord, 'id' | 'createdAt' | 'seq' | 'readMark' | 'workspaceId'>, at: number): void {
    const full: NotificationRecord = { ...record, id: randomUUID(), createdAt: at, seq: ++this.seq, readMark: null, workspaceId: this.store.workspaceId };
    this.of(record.userId).push(full);
    this.onNew(full);
  }

  /** The unread grouped row of a person for the same thing, to be updated instead of adding another. */
  private openRow(userId: string, type: NotificationType, roomId: string, key: string, value: string): NotificationRecord | undefined {
    return this.of(userId).find((n) => n.type === type && n.roomId === roomId && n.meta[key] === value && !this.isRead(n));
  }

  messageStored(room: Room, message: ChatMessage): void {
    if (message.isDeleted || message.userId === CORVESSA_ID) return;
    const author = message.userId;
    const rootId = isRoot(message) ? null : message.threadRootId;
    const mentioned = mentionedIds(message).filter((id) => id !== author && this.store.isMember(room, id));
    for (const userId of mentioned) {
      this.add(
        {
          type: 'MENTION',
          userId,
          roomId: room.id,
          title: this.name(author),
          message: preview(message),
          meta: { ...this.roomMeta(room), mentioner_name: this.name(author), mentioner_id: author, message_id: message.id, thread_root_id: rootId },
          actors: [author],
          acts: 1,
          emojis: [],
        },
        message.at,
      );
    }
    if (!rootId) return;
    const root = room.messages.get(rootId);
    const thread = room.threads.get(rootId);
    if (!root) return;
    const followers = new Set([root.userId, ...(thread?.participants ?? [])]);
    for (const userId of followers) {
      if (userId === author || userId === CORVESSA_ID || mentioned.includes(userId) || !this.store.isMember(room, userId)) continue;
      if (this.store.replyMembership(room, rootId, userId)?.level === 'MUTED') continue;
      const open = this.openRow(userId, 'THREAD_REPLY', room.id, 'thread_root_id', rootId);
      if (open) {
        if (!open.actors.includes(author)) open.actors.push(author);
        open.acts += 1;
        open.createdAt = message.at;
        open.seq = ++this.seq;
        open.message = preview(message);
        open.title = this.name(open.actors[0]);
        open.meta = { ...open.meta, ...this.senders(open.actors, open.acts), message_id: message.id };
        this.onNew(open);
        continue;
      }
      this.add(
        {
          type: 'THREAD_REPLY',
          userId,
          roomId: room.id,
          title: this.name(author),
          message: preview(message),
          meta: { ...this.roomMeta(room), ...this.senders([author], 1), message_id: message.id, thread_root_id: rootId, thread_root_preview: preview(root) },
          actors: [author],
          acts: 1,
          emojis: [],
        },
        message.at,
      );
    }
  }

  private senders(actors: string[], acts: number): Record<string, unknown> {
    return {
      sender_id: actors[0],
      sender_name: this.name(actors[0]),
      senders: actors.map((userId) => ({ name: this.name(userId), user_id: userId })),
      distinct_sender_count: actors.length,
      unread_count: acts,
    };
  }

  reactionAdded(room: Room, message: ChatMessage, reactorId: string, emoji: string, at: number): void {
    const owner = message.userId;
    if (owner === reactorId || owner === CORVESSA_ID || !this.store.isMember(room, owner)) return;
    const rootId = isRoot(message) ? message.id : message.threadRootId;
    const open = this.openRow(owner, 'REACTION', room.id, 'message_id', message.id);
    const record = open ?? {
      type: 'REACTION' as const,
      userId: owner,
      roomId: room.id,
      title: '',
      message: preview(message),
      meta: { ...this.roomMeta(room), message_id: message.id, thread_root_id: rootId },
      actors: [] as string[],
      acts: 0,
      emojis: [] as string[],
    };
    if (!record.actors.includes(reactorId)) record.actors.push(reactorId);
    record.acts += 1;
    if (!record.emojis.includes(emoji)) record.emojis.push(emoji);
    record.title = this.name(record.actors[0]);
    record.meta = {
      ...record.meta,
      reactor_name: this.name(record.actors[0]),
      reactors: record.actors.map((userId) => ({ name: this.name(userId), user_id: userId })),
      distinct_reactor_count: record.actors.length,
      emoji,
      emojis: [...record.emojis],
    };
    if (open) {
      open.createdAt = at;
      open.seq = ++this.seq;
      this.onNew(open);
    } else {
      this.add(record, at);
    }
  }

  mark(record: NotificationRecord, read: boolean, at = Date.now()): void {
    record.readMark = { read, at };
    if (record.type === 'MENTION' && typeof record.meta.message_id === 'string') {
      let marked = this.store.mentionsMarkedRead.get(record.userId);
      if (!marked) this.store.mentionsMarkedRead.set(record.userId, (marked = new Set()));
      if (read) marked.add(record.meta.message_id);
      else marked.delete(record.meta.message_id);
    }
    if (!read && (record.type === 'THREAD_REPLY' || record.type === 'REACTION') && (record.meta.unread_count ?? 0) === 0) record.meta.unread_count = 1;
    if (read && record.type === 'THREAD_REPLY') record.meta.unread_count = 0;
  }

  /** Every notification read, or only one room's. */
  markAll(userId: string, roomId?: string): NotificationRecord[] {
    const marked = this.of(userId).filter((n) => (!roomId || n.roomId === roomId) && !this.isRead(n));
    for (const record of marked) this.mark(record, true);
    return marked;
  }

  remove(userId: string, id: string): boolean {
    const list = this.of(userId);
    const at = list.findIndex((n) => n.id === id.toLowerCase());
    if (at < 0) return false;
    list.splice(at, 1);
    return true;
  }

  removeRead(userId: string, workspaceId?: string): void {
    this.byUser.set(
      userId,
      this.of(userId).filter((n) => !this.isRead(n) || (workspaceId !== undefined && n.workspaceId !== workspaceId)),
    );
  }

  /** Unread replies and reactions per room (mentions are counted from the messages themselves). */
  unreadOthersByRoom(userId: string): Map<string, number> {
    const counts = new Map<string, number>();
    for (const n of this.of(userId)) if (n.type !== 'MENTION' && !this.isRead(n)) counts.set(n.roomId, (counts.get(n.roomId) ?? 0) + 1);
    return counts;
  }
}
