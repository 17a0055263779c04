import { act, renderHook } from '@testing-library/react';

import { channelChatTarget, shareChatTarget, type ChatTarget } from '@/lib/messages';
import { connected, installFakeGateway, last } from '@/lib/realtime/testing/fakeGateway';

import { gatewayWrapper, pushEvent, sentCommands } from './testing/chatGateway';
import { SEND_ATTEMPTS, SEND_NOT_CONFIRMED, useChatSubscription } from './useChatSubscription';

let mockFocused = true;
jest.mock('expo-router', () => ({ useIsFocused: () => mockFocused }));

installFakeGateway();

const ROOM = '0190b7e2-1c3a-7abc-8def-000000000001';
const OTHER = '0190b7e2-1c3a-7abc-8def-000000000002';
const KEY = `channel:${ROOM}::chat`;

async function mount(target: ChatTarget | null = channelChatTarget(ROOM)) {
  const gateway = await connected();
  const onEvent = jest.fn();
  const hook = renderHook(({ t }) => useChatSubscription(t, onEvent), {
    wrapper: gatewayWrapper(gateway.conn),
    initialProps: { t: target },
  });
  return { ...gateway, onEvent, hook };
}

beforeEach(() => {
  mockFocused = true;
});

describe('useChatSubscription', () => {
  it('subscribes while focused and unsubscribes after losing focus (with the gateway delay)', async () => {
    const { socket, hook } = await mount();
    expect(socket.ofType('subscribe').map((m) => m.payload.stream_key)).toEqual([KEY]);
    mockFocused = false;
    hook.rerender({ t: channelChatTarget(ROOM) });
    await act(() => jest.advanceTimersByTimeAsync(10_000));
    expect(socket.ofType('unsubscribe').map((m) => m.payload.stream_key)).toEqual([KEY]);
  });

  it('passes chat events of its own key, drops acknowledgements and logs the unknown', async () => {
    const { socket, onEvent } = await mount();
    const warn = jest.spyOn(console, 'warn');
    act(() => {
      pushEvent(socket, `channel:${OTHER}::chat`, { event: 'new_message', id: 'x' });
      pushEvent(socket, KEY, { status: 'subscribed' });
      pushEvent(socket, KEY, { event: 'agent_session_command', request_id: 'r' });
      pushEvent(socket, KEY, { event: 'mystery' });
      pushEvent(socket, KEY, { event: 'typing_stopped', user_id: 'u1' });
    });
    expect(onEvent.mock.calls).toEqual([[{ event: 'typing_stopped', userId: 'u1' }]]);
    expect(warn).toHaveBeenCalledWith('Unknown event format received:', { event: 'mystery' });
  });

  it('turns a gateway error of its key into an error event with the triggering id fallbacks', async () => {
    const { socket, onEvent } = await mount();
    act(() =>
      socket.receive('error', {
        code: 'rate_limited',
        message: 'Too many',
        details: { stream_key: KEY, user_message_id: 'u-1', original_message_id: 'o-1' },
      }),
    );
    expect(onEvent).toHaveBeenCalledWith({
      event: 'error',
      error: 'Too many',
      code: 'rate_limited',
      redirect: undefined,
      originalMessageId: 'o-1',
      threadRootId: undefined,
      triggeringMessageId: 'u-1',
    });
  });

  it('removes the handler at once on a key change and a second after unmount', async () => {
    const { socket, onEvent, hook, conn } = await mount();
    const remove = jest.spyOn(conn, 'removeEventHandler');
    hook.rerender({ t: channelChatTarget(OTHER) });
    expect(remove).toHaveBeenCalledTimes(1);
    act(() => pushEvent(socket, KEY, { event: 'typing_stopped', user_id: 'u1' }));
    expect(onEvent).not.toHaveBeenCalled();
    hook.unmount();
    await act(() => jest.advanceTimersByTimeAsync(999));
    expect(remove).toHaveBeenCalledTimes(1);
    // unmounted: nothing passes through the handler that is still registered
    act(() => pushEvent(socket, `channel:${OTHER}::chat`, { event: 'typing_stopped', user_id: 'u1' }));
    expect(onEvent).not.toHaveBeenCalled();
    await act(() => jest.advanceTimersByTimeAsync(1));
    expect(remove).toHaveBeenCalledTimes(2);
  });

  it('sends the commands with their wire keys in order, and nothing without a target', async () => {
    const { socket, hook } = await mount();
    let result: unknown;
    act(() => {
      result = hook.result.current.sendMessage({ message: 'hi', originalMessageId: 'm-1', threadRootId: null, isBroadcast: false, mode: 'fast' });
      hook.result.current.cancelMessage('m-1', true);
      hook.result.current.regenerateMessage('m-1');
      hook.result.current.answerQuestion('m-1', 'q-1', 'r-1', 'yes');
      hook.result.current.sendTypingStarted(ROOM, null);
      hook.result.current.sendTypingStopped(ROOM, 't-1');
    });
    expect(result).toEqual({ admitted: true, composerDisposition: 'reset' });
    const sent = sentCommands(socket);
    expect(sent.map((c) => [c.name, c.stream_key])).toEqual([
      ['send_message', KEY],
      ['cancel_message', KEY],
      ['regenerate_message', KEY],
      ['answer_question', KEY],
      ['typing_started', KEY],
      ['typing_stopped', KEY],
    ]);
    expect(Object.keys(sent[0].args)).toEqual([
      'message',
      'original_message_id',
      'thread_root_id',
      'is_broadcast',
      'mode',
      'timezone',
      'send_request_id',
      'draft_sync_enabled',
    ]);
    expect(sent[0].args).toMatchObject({ send_request_id: 'm-1', draft_sync_enabled: false, is_broadcast: false });
    expect(sent[1].args).toEqual({ triggering_message_id: 'm-1', discard_response_if_empty: true });
    expect(Object.keys(sent[2].args)).toEqual(['triggering_message_id', 'timezone']);
    expect(Object.keys(sent[3].args)).toEqual(['triggering_message_id', 'question_id', 'request_id', 'answer']);
    expect(sent[5].args).toEqual({ channel_id: ROOM, thread_root_id: 't-1' });

    hook.rerender({ t: null });
    act(() => {
      result = hook.result.current.sendMessage({ message: 'hi', originalMessageId: 'm-2' });
    });
    expect(result).toEqual({ admitted: false, reason: 'no-target' });
    expect(sentCommands(socket)).toHaveLength(6);
  });
  it.each([
    ['a room send is handed again on each new socket with the same args, then shown as not confirmed', channelChatTarget(ROOM), SEND_ATTEMPTS],
    ['a send without a send request id is shown as not confirmed at its first drop', shareChatTarget('s-1', 2), 1],
  ])('%s', async (_name, target, attempts) => {
    const { socket, onEvent, hook } = await mount(target);
    act(() => void hook.result.current.sendMessage({ message: 'hi', originalMessageId: 'm-1', threadRootId: 't-1' }));
    const sockets = [socket];
    // Each socket goes before a pong confirms the send; the client reconnects and the next socket opens.
    for (let drop = 1; drop <= SEND_ATTEMPTS; drop += 1) {
      last().serverClose();
      await act(() => jest.advanceTimersByTimeAsync(2000));
      act(() => last().open());
      sockets.push(last());
    }
    const handed = sockets.map((s) => sentCommands(s).filter((c) => c.name === 'send_message'));
    expect(handed.map((h) => h.length)).toEqual(sockets.map((_, i) => (i < attempts ? 1 : 0)));
    for (const [h] of handed.slice(1, attempts)) expect(h.args).toEqual(handed[0][0].args);
    expect(onEvent.mock.calls).toEqual([
      [
        {
          event: 'error',
          error: 'Failed to send message',
          code: SEND_NOT_CONFIRMED,
          originalMessageId: 'm-1',
          threadRootId: 't-1',
          triggeringMessageId: 'm-1',
        },
      ],
    ]);
  });

  it('a send confirmed by a pong before its socket goes is neither handed again nor reported', async () => {
    const { socket, onEvent, hook } = await mount();
    act(() => void hook.result.current.sendMessage({ message: 'hi', originalMessageId: 'm-1' }));
    await act(() => jest.advanceTimersByTimeAsync(1000));
    const ping = socket.ofType('ping').at(-1);
    expect(ping).toBeDefined();
    act(() => socket.receive('pong', ping!.payload));
    socket.serverClose();
    await act(() => jest.advanceTimersByTimeAsync(2000));
    act(() => last().open());
    expect(sentCommands(last())).toEqual([]);
    expect(onEvent).not.toHaveBeenCalled();
  });
});
