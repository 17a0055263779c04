import { CORVESSA_ID, isRoot, messageText, type ChatMessage, type Room } from './model';
import type { ChatStore } from './store';

// The records as they travel: snake_case keys, ISO times, ids in lower case.

const iso = (ms: number | null) => (ms === null ? null : new Date(ms).toISOString());

export function replyMetadataOf(room: Room, rootId: string): Record<string, unknown> | undefined {
  const thread = room.threads.get(rootId);
  if (!thread || thread.ids.length === 0) return undefined;
  const last = room.messages.get(thread.ids[thread.ids.length - 1])!;
  return {
    total_reply_count: thread.ids.length,
    first_participant_ids: thread.participants.slice(0, 3),
    unique_participant_count: thread.participants.length,
    last_activity_at: iso(last.at),
    ai_summary: null,
    is_ai_replying_thread_root_msg: false,
    display_reply_metadata: true,
  };
}

export function messageToWire(store: ChatStore, room: Room, message: ChatMessage): Record<string, unknown> {
  const author = store.person(message.userId);
  // Emoji come from clients: a map without a prototype takes any key as its own.
  const reactions: Record<string, { count: number; users: string[] }> = Object.create(null);
  for (const [emoji, users] of message.reactions) reactions[emoji] = { count: users.length, users: [...users] };
  const wire: Record<string, unknown> = {
    id: message.id,
    channel_id: room.id,
    role: message.role,
    type: 'text',
    content: message.content.map((item) => ({ ...item })),
    timestamp: iso(message.at),
    edited_at: iso(message.editedAt),
    updated_at: message.reactionsUpdatedAt,
    is_deleted: message.isDeleted,
    user_id: message.userId,
    user_name: author?.name ?? null,
    user_email: author?.email ?? null,
    thread_root_id: message.threadRootId,
    triggering_message_id: message.triggeringMessageId,
    original_message_id: message.originalMessageId,
    is_broadcast: message.isBroadcast,
    reactions,
  };
  if (message.threadRootId) {
    const root = room.messages.get(message.threadRootId);
    if (root) wire.thread_root_user_id = root.userId;
  }
  if (message.agentSession) wire.agent_session = { ...message.agentSession };
  if (message.agentSessionSummary) wire.agent_session_summary = { ...message.agentSessionSummary };
  if (isRoot(message)) {
    const metadata = replyMetadataOf(room, message.id);
    if (metadata) wire.reply_metadata = metadata;
  } else if (message.isBroadcast) {
    const root = room.messages.get(message.threadRootId!);
    if (root) wire.thread_root_preview = { id: root.id, user_id: root.userId, text: messageText(root).slice(0, 200), timestamp: iso(root.at) };
  }
  return wire;
}

export function canonicalName(store: ChatStore, room: Room): string | null {
  return room.kind === 'DM' ? `dm:${store.memberIds(room).sort().join(':')}` : null;
}

export function displayName(store: ChatStore, room: Room, viewerId: string): string {
  if (room.kind !== 'DM' || room.landing) return room.name;
  const others = store
    .memberIds(room)
    .filter((id) => id !== viewerId)
    .map((id) => store.person(id)?.name ?? 'Someone')
    .sort((a, b) => a.localeCompare(b));
  return others.length ? others.join(', ') : (store.person(viewerId)?.name ?? room.name);
}

export function roomTypeLabel(room: Room): string {
  if (room.live) return room.live === 'landing' ? 'LANDING_LIVE' : 'LIVE';
  if (room.landing === 'thread' && room.all.length === 0) return 'LANDING_THREAD';
  if (room.landing === 'dm' && room.all.length === 0) return 'LANDING_DM';
  return room.kind;
}

// The section a room sits in by itself; a person's preference (starred, archives) overrides it.
export function defaultSection(store: ChatStore, room: Room): string {
  if (room.kind === 'CHANNEL') return 'channels';
  if (room.kind === 'DM') return 'dms';
  const humans = store.memberIds(room).filter((id) => id !== CORVESSA_ID);
  return humans.length > 1 ? 'shared_threads' : 'private_threads';
}

export function roomFacts(store: ChatStore, room: Room, viewerId: string): Record<string, unknown> {
  const section = store.sectionOf(viewerId, room.id);
  const original = defaultSection(store, room);
  return {
    id: room.id,
    workspace_id: room.workspaceId,
    name: room.kind === 'DM' && !room.landing ? displayName(store, room, viewerId) : room.name,
    display_name: displayName(store, room, viewerId),
    canonical_name: canonicalName(store, room),
    type: roomTypeLabel(room),
    is_dm: room.kind === 'DM',
    is_thread: room.kind === 'THREAD',
    is_live: Boolean(room.live),
    is_member: store.isMember(room, viewerId),
    is_starred: section === 'starred',
    is_archived_by_user: section === 'archives',
    system_key: section ?? original,
    original_system_key: original,
    member_count: store.memberIds(room).length,
    visibility: room.visibility,
    membership_policy: room.membershipPolicy,
    last_read_message_id: room.readPositions.get(viewerId) ?? null,
    created_on: iso(room.createdOn),
    updated_on: iso(room.updatedOn),
  };
}

export function roomMeta(store: ChatStore, room: Room, viewerId: string): Record<string, unknown> {
  const member = store.isMember(room, viewerId);
  return {
    ...roomFacts(store, room, viewerId),
    description: room.description,
    can_join: !member && room.kind === 'CHANNEL' && room.visibility === 'WORKSPACE',
    replies_enabled: room.repliesEnabled,
    ownership_level: store.roleOf(room, viewerId) ?? null,
    channel_settings: { agent_settings: { default_agent: room.defaultAgent }, private_desktop_id: null },
  };
}

export function listRoom(store: ChatStore, room: Room, viewerId: string): Record<string, unknown> {
  const last = store.lastMessage(room);
  const preview = last ? messageText(last).replace(/\s+/g, ' ').slice(0, 140) : null;
  return {
    ...roomFacts(store, room, viewerId),
    ownership_level: store.roleOf(room, viewerId) ?? 'GUEST',
    last_message_id: last?.id ?? null,
    last_message_preview: preview,
    last_message_sender_id: last ? `${last.userId === CORVESSA_ID || last.role !== 'user' ? 'bot' : 'user'}:${last.userId}` : null,
    last_message_at: last ? iso(last.at) : null,
    unread_count: store.unreadCount(room, viewerId),
    unread_mention_count: store.unreadMentionCount(room, viewerId),
  };
}

export function memberToWire(store: ChatStore, room: Room, userId: string): Record<string, unknown> | undefined {
  const person = store.person(userId);
  if (!person || !store.isMember(room, userId)) return undefined;
  return {
    id: userId,
    user_id: userId,
    name: person.name,
    email: person.email,
    picture: null,
    role: store.roleOf(room, userId),
    is_agent: userId === CORVESSA_ID,
    status: 'ACTIVE',
    joined_at: iso(room.members.get(userId)?.joinedAt ?? room.createdOn),
  };
}
