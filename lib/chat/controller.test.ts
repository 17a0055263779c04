import { subscribe } from 'valtio';

import {
  clearRoom,
  ephemeralIdsKey,
  getEphemeralIdsByKey,
  getMessage,
  getOrCreateMessageStore,
  responseSlotId,
  type Message,
} from '@/lib/messages';

import { ChatRealtimeController, type ChatControllerDeps, type ChatToast } from './controller';
import { EResponsePhase } from './controllerState';
import type { ChatEvent } from './events';

const ROOM = '0190b7e2-1c3a-7abc-8def-000000000001';
const TRIGGER = '0190b7e2-1c3a-7abc-8def-0000000000a1';
const SLOT = responseSlotId(TRIGGER);
const session = (generation: number, outputCursor = 0) => ({ version: 1, workspaceId: 'ws-1', sessionId: 's-1', generation, outputCursor });

let toasts: ChatToast[];
let inserted: [string | null, string][];
let controller: ChatRealtimeController;

function make(overrides: Partial<ChatControllerDeps> = {}) {
  controller = new ChatRealtimeController({
    storeId: ROOM,
    streamKey: `channel:${ROOM}::chat`,
    roomId: ROOM,
    threadRootId: null,
    repliesOn: () => false,
    currentUser: () => ({ id: 'me', name: 'Me', email: 'me@x' }),
    insertId: (thread, id) => inserted.push([thread, id]),
    removeId: () => {},
    toast: (toast) => toasts.push(toast),
    t: (_key, english) => english,
    redirectToChannel: jest.fn(),
    redirectToDms: jest.fn(),
    openTasks: jest.fn(),
    invalidateArtifacts: jest.fn(),
    ...overrides,
  });
  return controller;
}

const ev = (event: string, fields: Record<string, unknown> = {}) => ({ event, ...fields }) as ChatEvent;
const chunk = (text: string, fields: Record<string, unknown> = {}) =>
  ev('ai_chunk_broadcast', { triggeringMessageId: TRIGGER, threadRootId: TRIGGER, content: text, messagesUntilNow: [{ content: text }], ...fields });
const slotText = () => getMessage(ROOM, SLOT)?.content?.[0]?.text;
const roomIds = () => getEphemeralIdsByKey(ephemeralIdsKey(ROOM, null));

beforeEach(() => {
  jest.useFakeTimers({ now: 1_000_000 });
  jest.spyOn(console, 'warn').mockImplementation(() => {});
  toasts = [];
  inserted = [];
  clearRoom(ROOM);
  make().markReady();
});

afterEach(() => {
  controller.dispose();
  jest.useRealTimers();
  jest.restoreAllMocks();
});

describe('streamed answers', () => {
  it('rebuilds the slot twice for ten chunks within 40 ms: at once, and 50 ms later with the tenth', async () => {
    const writes: string[] = [];
    // every write of the store notifies at once; only the slot is written here
    const unsubscribe = subscribe(
      getOrCreateMessageStore(ROOM),
      () => writes.push(`${Date.now() - 1_000_000}:${slotText()}`),
      true,
    );
    for (let i = 1; i <= 10; i += 1) {
      controller.handleEvent(chunk(`part ${i}`));
      if (i < 10) jest.advanceTimersByTime(4);
    }
    jest.advanceTimersByTime(500);
    unsubscribe();
    expect(writes).toEqual(['0:part 1', '50:part 10']);
    expect(roomIds()?.streamingMessageIds).toEqual([SLOT]);
  });

  it('shows nothing for a late chunk after a cancel, and shows a newer generation again', () => {
    controller.handleEvent(chunk('one', { agentSession: session(1, 1) }));
    controller.handleEvent(ev('ai_cancelled', { triggeringMessageId: TRIGGER, agentSession: session(1, 1) }));
    expect(getMessage(ROOM, SLOT)).toBeUndefined();
    jest.advanceTimersByTime(100);
    controller.handleEvent(chunk('late', { agentSession: session(1, 2) }));
    jest.advanceTimersByTime(100);
    expect(getMessage(ROOM, SLOT)).toBeUndefined();
    expect(controller.getSnapshot().activeAiResponses.has(TRIGGER)).toBe(false);
    controller.handleEvent(chunk('again', { agentSession: session(2, 0) }));
    expect(slotText()).toBe('again');
    expect(controller.getSnapshot().activeAiResponses.has(TRIGGER)).toBe(true);
  });

  it('drops an older session and a session-less stream event once the trigger has one', () => {
    controller.handleEvent(chunk('new', { agentSession: session(2) }));
    jest.advanceTimersByTime(60);
    controller.handleEvent(chunk('old', { agentSession: session(1) }));
    controller.handleEvent(chunk('bare'));
    controller.handleEvent(chunk('broken', { agentSession: { version: 1 } }));
    jest.advanceTimersByTime(60);
    expect(slotText()).toBe('new');
  });

  it('keeps the later phase: "pending" after "thinking" changes nothing', () => {
    controller.handleEvent(ev('status_update', { status: 'thinking', triggeringMessageId: TRIGGER, threadRootId: TRIGGER }));
    const slot = getMessage(ROOM, SLOT);
    controller.handleEvent(ev('status_update', { status: 'pending', triggeringMessageId: TRIGGER, threadRootId: TRIGGER }));
    expect(getMessage(ROOM, SLOT)).toBe(slot);
    expect(slot?.category).toBe('status');
    expect(controller.phaseOf(TRIGGER)).toBe(EResponsePhase.StatusUpdate_Thinking);
  });

  it('replaces the slot by the stored answer and ends the answer in progress', () => {
    controller.handleEvent(chunk('partial'));
    controller.handleEvent(ev('ai_complete', { triggeringMessageId: TRIGGER, fullResponse: 'done' }));
    expect(slotText()).toBe('partial');
    const answer = { id: '0190b7e2-1c3a-7abc-8def-0000000000b1', role: 'assistant', triggeringMessageId: TRIGGER, threadRootId: TRIGGER, content: [{ type: 'text', text: 'done' }], timestamp: 'x' };
    controller.handleEvent(ev('new_message', answer));
    expect(getMessage(ROOM, SLOT)).toBeUndefined();
    expect(roomIds()?.streamingMessageIds).toEqual([]);
    expect(getMessage(ROOM, answer.id)?.content[0].text).toBe('done');
    expect(inserted).toEqual([[null, answer.id]]);
  });
});

describe('errors', () => {
  it('shows one toast and keeps one error note for the same error twice within 30 s, and toasts again after', () => {
    const error = ev('error', { code: 'rate_limited', error: 'Too many', originalMessageId: TRIGGER, triggeringMessageId: TRIGGER });
    controller.handleEvent(error);
    jest.advanceTimersByTime(20_000);
    controller.handleEvent(error);
    expect(toasts).toEqual([{ type: 'warning', title: 'Slow down', message: 'Maximum 60 messages per minute. Please wait a moment.' }]);
    expect(roomIds()?.localMessageIds).toEqual([`${TRIGGER}_error`]);
    expect(getMessage(ROOM, `${TRIGGER}_error`)).toMatchObject({ role: 'system', category: 'error', content: [{ text: 'Too many' }] });
    jest.advanceTimersByTime(20_000); // pruned
    controller.handleEvent(error);
    expect(toasts).toHaveLength(2);
  });

  it.each([
    ['invalid_command', { type: 'error', title: 'Invalid request', message: '<b>bad</b>' }],
    ['boom', { type: 'error', title: 'Failed to send message', message: '<b>bad</b>' }],
    ['agent_task_limit', { type: 'warning', title: 'Task limit reached', message: '<b>bad</b>' }],
  ])('toasts a %s error with the service text as it stands', (code, expected) => {
    controller.handleEvent(ev('error', { code, error: '<b>bad</b>', originalMessageId: TRIGGER }));
    expect(toasts[0]).toMatchObject(expected);
  });

  it('leaves an expired queued send of a room to the messages module', () => {
    controller.handleEvent(ev('error', { code: 'send_request_expired', error: 'expired', originalMessageId: TRIGGER }));
    expect(toasts).toEqual([]);
    expect(getMessage(ROOM, `${TRIGGER}_error`)).toBeUndefined();
  });
});

describe('readiness', () => {
  it('applies events that arrive during the focus refetch after it, in order, without the old slots', () => {
    controller.handleEvent(chunk('before'));
    controller.beginRefetch();
    const ids = ['0190b7e2-1c3a-7abc-8def-0000000000c1', '0190b7e2-1c3a-7abc-8def-0000000000c2'];
    controller.handleEvent(ev('new_message', { id: ids[0], role: 'user', content: [], timestamp: 'x' }));
    controller.handleEvent(ev('message_edited', { messageId: ids[0], content: [{ type: 'text', text: 'edited' }], editedAt: 'y' }));
    controller.handleEvent(ev('new_message', { id: ids[1], role: 'user', content: [], timestamp: 'x' }));
    expect(inserted).toEqual([]);
    controller.endRefetch();
    expect(inserted).toEqual([
      [null, ids[0]],
      [null, ids[1]],
    ]);
    expect(getMessage(ROOM, ids[0])?.content[0].text).toBe('edited');
    expect(getMessage(ROOM, SLOT)).toBeUndefined();
  });

  it('keeps only the newest queued chunk of a trigger', () => {
    make();
    controller.handleEvent(chunk('one'));
    controller.handleEvent(chunk('two'));
    controller.markReady();
    expect(slotText()).toBe('two');
  });
});

describe('stored messages and redirects', () => {
  it('removes the optimistic copy when the stored message arrives, before or after message_accepted', () => {
    const id = '0190b7e2-1c3a-7abc-8def-0000000000d1';
    controller.addOptimistic({ message: 'hi', originalMessageId: id });
    expect(roomIds()?.localMessageIds).toEqual([id]);
    const stored: Partial<Message> = { id: '0190b7e2-1c3a-7abc-8def-0000000000d2', originalMessageId: id, role: 'user', content: [], timestamp: 'x' };
    controller.handleEvent(ev('new_message', stored));
    controller.handleEvent(ev('message_accepted', { originalMessageId: id }));
    expect(roomIds()?.localMessageIds).toEqual([]);
    expect(getMessage(ROOM, id)).toBeUndefined();
  });

  it('redirects only to a channel id that is a UUID', () => {
    const redirectToChannel = jest.fn();
    make({ redirectToChannel }).markReady();
    controller.handleEvent(ev('redirect_to_channel', { channelId: '../settings' }));
    controller.handleEvent(ev('message_accepted', { originalMessageId: 'o1', redirectToChannel: { channelId: ROOM } }));
    controller.handleEvent(ev('message_accepted', { originalMessageId: 'o1', redirectToChannel: { channelId: ROOM } }));
    expect(redirectToChannel.mock.calls).toEqual([[ROOM]]);
  });

  it('drops a typer after 5 s, and never lists the current user', () => {
    controller.handleEvent(ev('typing_started', { userId: 'me', channelId: ROOM }));
    controller.handleEvent(ev('typing_started', { userId: 'u2', userName: 'Priya', channelId: ROOM }));
    expect(controller.typingUsers().map((t) => t.userId)).toEqual(['u2']);
    jest.advanceTimersByTime(5000);
    expect(controller.typingUsers()).toEqual([]);
  });
});
