import { seededRandom, stableUuid } from './ids';
import { CORVESSA_ID, type ChatMessage, type ChatPerson, type ContentItem, type Room, type RoomRole } from './model';
import { reactionTime, type ChatStore, type NewRoom } from './store';
import { SEEDED_HISTORY } from './seedHistory';
import { seededMarkdownText } from './seedMarkdown';
import { seedSharing } from './seedSharing';

// The seeded team: the person at the keyboard signs in as Alex; Priya and Jonas are colleagues; Corvessa is the
// product's agent. Their rooms carry two weeks of history that ends yesterday, laid out from the start of the
// current day (UTC), so the ids and addresses stay the same across restarts on one day.

export const SEEDED_PEOPLE: readonly ChatPerson[] = [
  { userId: stableUuid('person:alex'), name: 'Alex Rivera', email: 'alex@northwind.studio' },
  { userId: stableUuid('person:priya'), name: 'Priya Nair', email: 'priya@northwind.studio' },
  { userId: stableUuid('person:jonas'), name: 'Jonas Berg', email: 'jonas@northwind.studio' },
];

export const SIGNED_IN_EMAIL = SEEDED_PEOPLE[0].email;

// People the signed-in team knows who have no account in the workspace: mention search offers them as contacts.
export const SEEDED_CONTACTS: readonly { name: string; email: string }[] = [
  { name: 'Dana Whitfield', email: 'dana@fieldwork.example' },
  { name: 'Marco Ruiz', email: 'marco@ruiz-design.example' },
];

/** Everyone's contacts are the seeded ones. */
export const contactsOf = (_userId: string) => SEEDED_CONTACTS;

export type Who = 'alex' | 'priya' | 'jonas' | 'agent';

export const userIdOf = (who: Who): string =>
  who === 'agent' ? CORVESSA_ID : SEEDED_PEOPLE[['alex', 'priya', 'jonas'].indexOf(who)].userId;

export interface SeedLine {
  day: number;
  time: string;
  by: Who;
  text: string;
  key?: string;
  // a reply in the thread of the line with this key
  thread?: string;
  broadcast?: boolean;
  // for an agent answer: the key of the question
  answers?: string;
  react?: Record<string, Who[]>;
  // minutes after posting that the text was last edited
  edited?: number;
  // for an agent answer with progress steps: the items, in order (the text is its answer)
  steps?: { summary: string; updates?: string[]; after?: string }[];
}

export interface SeedRoom {
  key: string;
  room: Omit<NewRoom, 'id' | 'members' | 'createdBy'> & { members: [Who, RoomRole][]; createdBy: Who };
  lines: SeedLine[];
  // per person, the key of the last line read (omitted: read to the end)
  readUpTo?: Partial<Record<Who, string>>;
  // per person, threads (by root key) read only up to the reply with this key
  threadReadUpTo?: Partial<Record<Who, Record<string, string>>>;
  section?: Partial<Record<Who, 'starred' | 'archives'>>;
}

const DAY_MS = 24 * 60 * 60 * 1000;

export const startOfDay = (now: number) => Math.floor(now / DAY_MS) * DAY_MS;

export const seededRoomId = (key: string) => stableUuid(`room:${key}`);

function lineTime(base: number, line: SeedLine, index: number): number {
  const [h, m] = line.time.split(':').map(Number);
  // Lines in one minute keep their order a few seconds apart.
  return base + line.day * DAY_MS + h * 3600000 + m * 60000 + (index % 60) * 1000;
}

type Item = { type: string; text: string; msg_type?: string; is_complete: boolean };

function stepItems(steps: NonNullable<SeedLine['steps']>): Item[] {
  return steps.flatMap((step) => [
    { type: 'text', text: step.summary, msg_type: 'step_start', is_complete: true },
    ...(step.updates ?? []).map((text) => ({ type: 'text', text, msg_type: 'step_update', is_complete: true })),
    { type: 'text', text: '', msg_type: 'step_end', is_complete: true },
    ...(step.after ? [{ type: 'text', text: step.after, is_complete: true }] : []),
  ]);
}

function contentOf(line: SeedLine): ContentItem[] {
  if (line.by === 'agent') {
    const items: Item[] = [...stepItems(line.steps ?? []), { type: 'text', text: line.text, msg_type: 'answer', is_complete: true }];
    return items.map((item, index) => ({ ...item, stream_index: index }));
  }
  return [{ type: 'text', text: line.text, stream_index: 0 }];
}

function reactionStamp(ms: number): string {
  // A fixed reaction time a little after the message, with microsecond digits as the service writes them.
  return new Date(ms).toISOString().replace(/Z$/, '417+00:00');
}

export function seedRoom(store: ChatStore, plan: SeedRoom, base: number): Room {
  const room = store.addRoom({
    ...plan.room,
    id: seededRoomId(plan.key),
    createdBy: userIdOf(plan.room.createdBy),
    members: plan.room.members.map(([who, role]) => [userIdOf(who), role]),
    at: base + Math.min(...plan.lines.map((l) => l.day)) * DAY_MS,
  });
  store.useIdSource(room, seededRandom(`${room.id}:${base}`));
  const byKey = new Map<string, ChatMessage>();
  const timed = plan.lines.map((line, index) => ({ line, at: lineTime(base, line, index) })).sort((a, b) => a.at - b.at);
  for (const { line, at } of timed) {
    const root = line.thread ? byKey.get(line.thread) : undefined;
    const question = line.answers ? byKey.get(line.answers) : undefined;
    const message = store.addMessage(room, {
      userId: userIdOf(line.by),
      content: contentOf(line),
      at,
      threadRootId: root?.id ?? null,
      isBroadcast: line.broadcast,
      triggeringMessageId: question?.id ?? null,
    });
    if (line.edited) message.editedAt = at + line.edited * 60000;
    if (line.react) {
      for (const [emoji, people] of Object.entries(line.react)) message.reactions.set(emoji, people.map(userIdOf));
      message.reactionsUpdatedAt = reactionStamp(at + 7 * 60000);
    }
    if (line.key) byKey.set(line.key, message);
  }
  // Read positions: to the end, unless the room says otherwise.
  for (const userId of store.memberIds(room)) {
    const last = room.roomView[room.roomView.length - 1] ?? null;
    room.readPositions.set(userId, last);
  }
  for (const [who, key] of Object.entries(plan.readUpTo ?? {})) room.readPositions.set(userIdOf(who as Who), byKey.get(key!)!.id);
  for (const [rootId, thread] of room.threads) {
    const last = thread.ids[thread.ids.length - 1];
    for (const membership of room.replyMemberships.get(rootId)?.values() ?? []) membership.lastReadMessageId = last;
  }
  for (const [who, threads] of Object.entries(plan.threadReadUpTo ?? {})) {
    for (const [rootKey, replyKey] of Object.entries(threads!)) {
      store.replyMembership(room, byKey.get(rootKey)!.id, userIdOf(who as Who), true)!.lastReadMessageId = byKey.get(replyKey)!.id;
    }
  }
  for (const [who, section] of Object.entries(plan.section ?? {})) store.setSection(userIdOf(who as Who), room.id, section);
  return room;
}

export function seedWorkspace(store: ChatStore, now = Date.now()): void {
  const base = startOfDay(now);
  for (const plan of SEEDED_HISTORY) seedRoom(store, plan, base);
  seedSharing(store, userIdOf('alex'));
}

export interface BulkSeed {
  name: string;
  count: number;
  repliesEnabled: boolean;
  // user ids of the members, the first the owner; empty: the whole team is subscribed (everyone who signs in)
  memberIds: string[];
  // texts of mixed markdown instead of "Message N"
  markdown?: boolean;
}

/**
 * A channel of `count` messages for tests and benchmarks, one a minute up to a minute ago, written by the team in
 * turn ("Message 1" is the oldest). Appends straight to the sorted arrays: the ids already rise.
 */
export function seedBulkRoom(store: ChatStore, input: BulkSeed, now = Date.now()): Room {
  const start = now - (input.count + 1) * 60000;
  const members: [string, RoomRole][] = input.memberIds.length
    ? input.memberIds.map((id, i) => [id, i === 0 ? 'OWNER' : 'MEMBER'])
    : [[userIdOf('alex'), 'OWNER']];
  const room = store.addRoom({
    kind: 'CHANNEL',
    name: input.name,
    visibility: 'WORKSPACE',
    membershipPolicy: input.memberIds.length ? 'SUBSCRIBERS_ONLY' : 'WORKSPACE_MEMBERSHIP',
    repliesEnabled: input.repliesEnabled,
    createdBy: members[0][0],
    members,
    at: start,
  });
  const authors = input.memberIds.length ? input.memberIds : SEEDED_PEOPLE.map((p) => p.userId);
  for (let i = 0; i < input.count; i += 1) {
    const message = store.addMessage(room, { userId: authors[i % authors.length], text: input.markdown ? seededMarkdownText(i) : `Message ${i + 1}`, at: start + (i + 1) * 60000 });
    if (i % 10 === 4) {
      message.reactions.set('👍', [authors[(i + 1) % authors.length]]);
      message.reactionsUpdatedAt = reactionTime();
    }
  }
  return room;
}
