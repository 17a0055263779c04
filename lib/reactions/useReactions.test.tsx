import React from 'react';
import { act, renderHook, waitFor } from '@testing-library/react';
import { QueryClient, QueryClientProvider } from '@tanstack/react-query';

import { applyMessageReactions, clearRoom, getMessage, upsertMessage } from '@/lib/messages';
import { RoomQueryKeys } from '@/lib/rooms';
import { UserStore } from '@/lib/storage';

import { useReactions } from './useReactions';

jest.mock('@/lib/config', () => ({ ENV: { apiUrl: 'http://api.test', apiVersion: 'v1' } }));

const ROOM = 'room-1';
const MSG = '0190b7e2-1c3a-7abc-8def-000000000001';

interface Call {
  path: string;
  method: string;
  body: unknown;
}

let calls: Call[];
let isMember: boolean;
type Reply = { status: number; json: unknown };
let reactionReply: (body: { emoji: string; action: string }) => Reply | Promise<Reply>;

beforeEach(() => {
  calls = [];
  isMember = true;
  UserStore.setItem({ id: 'me', name: 'Me' });
  clearRoom(ROOM);
  upsertMessage(ROOM, MSG, { id: MSG, role: 'user', content: [], timestamp: '2024-07-01T10:00:00Z', reactions: {}, updatedAt: '2024-07-01T10:00:00.000001Z' });
  (globalThis as { fetch: unknown }).fetch = jest.fn(async (input: string, init: RequestInit) => {
    const path = new URL(input).pathname;
    const body = init.body ? JSON.parse(String(init.body)) : undefined;
    calls.push({ path, method: String(init.method ?? 'GET'), body });
    if (path.endsWith('/meta')) return { status: 200, ok: true, text: async () => JSON.stringify({ meta: { id: ROOM, is_member: isMember } }) };
    const reply = await reactionReply(body);
    return { status: reply.status, ok: reply.status < 400, text: async () => JSON.stringify(reply.json) };
  });
});

function mount() {
  const client = new QueryClient({ defaultOptions: { queries: { retry: false }, mutations: { retry: false } } });
  const wrapper = ({ children }: { children: React.ReactNode }) => <QueryClientProvider client={client}>{children}</QueryClientProvider>;
  const hook = renderHook(() => useReactions(MSG, ROOM), { wrapper });
  return { ...hook, client };
}

const reactionCalls = () => calls.filter((call) => call.path.endsWith('/reactions'));
const metaLoaded = (client: QueryClient) => waitFor(() => expect(client.getQueryData(RoomQueryKeys.meta(ROOM))).toBeDefined());

describe('useReactions', () => {
  it('adds, applies the answer with its time, and a reaction_update older than that answer does not undo it', async () => {
    reactionReply = () => ({ status: 200, json: { reactions: { '👍': { count: 1, users: ['me'] } }, timestamp: '2024-07-01T10:00:05.000020Z' } });
    const { result, client } = mount();
    await metaLoaded(client);
    await act(async () => {
      result.current.handleReactionSelect('👍', {});
    });
    await waitFor(() => expect(getMessage(ROOM, MSG)?.reactions).toEqual({ '👍': { count: 1, users: ['me'] } }));
    expect(reactionCalls()).toEqual([{ path: `/api/v1/messages/${ROOM}/${MSG}/reactions`, method: 'POST', body: { emoji: '👍', action: 'add' } }]);

    // Sent before the add landed: the same millisecond, fewer microseconds.
    applyMessageReactions(ROOM, MSG, {}, '2024-07-01T10:00:05.000010Z');
    expect(getMessage(ROOM, MSG)?.reactions).toEqual({ '👍': { count: 1, users: ['me'] } });
  });

  it('removes a reaction the user already gave, and shows nothing before the service answers', async () => {
    let answer!: () => void;
    const answered = new Promise<void>((resolve) => {
      answer = resolve;
    });
    reactionReply = async () => {
      await answered;
      return { status: 200, json: { reactions: { '👍': { count: 1, users: ['other'] } }, timestamp: '2024-07-01T10:00:06Z' } };
    };
    const { result, client } = mount();
    await metaLoaded(client);
    const given = { '👍': { count: 2, users: ['other', 'me'] } };
    applyMessageReactions(ROOM, MSG, given, '2024-07-01T10:00:01Z');
    act(() => result.current.handleReactionSelect('👍', given));
    await waitFor(() => expect(result.current.isRemoving).toBe(true));
    expect(reactionCalls()[0].body).toEqual({ emoji: '👍', action: 'remove' });
    expect(getMessage(ROOM, MSG)?.reactions).toEqual(given);
    await act(async () => answer());
    await waitFor(() => expect(getMessage(ROOM, MSG)?.reactions).toEqual({ '👍': { count: 1, users: ['other'] } }));
    expect(result.current.isRemoving).toBe(false);
  });

  it('logs a failure and leaves the reactions as they were', async () => {
    const logged = jest.spyOn(console, 'error').mockImplementation(() => {});
    reactionReply = () => ({ status: 500, json: { detail: 'no' } });
    const { result, client } = mount();
    await metaLoaded(client);
    act(() => result.current.handleReactionSelect('🎉', {}));
    await waitFor(() => expect(logged).toHaveBeenCalledWith('Failed to add reaction:', expect.anything()));
    expect(getMessage(ROOM, MSG)?.reactions).toEqual({});
    logged.mockRestore();
  });

  it('sends nothing for a user who is not a confirmed member of the room', async () => {
    isMember = false;
    reactionReply = () => ({ status: 200, json: { reactions: {}, timestamp: 'x' } });
    const { result, client } = mount();
    await metaLoaded(client);
    await act(async () => result.current.handleReactionSelect('👍', {}));
    expect(reactionCalls()).toEqual([]);
  });
});
