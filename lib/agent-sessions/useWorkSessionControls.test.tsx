import React from 'react';
import { act, renderHook } from '@testing-library/react';

import { RealtimeContext, type RealtimeContextValue } from '@/lib/realtime';
import { UserStore } from '@/lib/storage';

import { useWorkSessionControls } from './useWorkSessionControls';

jest.mock('expo-router', () => ({ useIsFocused: () => true }));

const flags = { nudge: true, answer: true, pause: true, stop: true, resume: true };
const snapshot = (sessionId: string) => ({ version: 1, workspaceId: 'w1', sessionId, generation: 1, outputCursor: 1, acceptedCursor: 1, state: 'running', commands: flags });

function fakeRealtime() {
  const handlers = new Set<(key: string, data: unknown) => void>();
  const sent: { name: string; key: string; args: Record<string, unknown> }[] = [];
  const value = {
    connectionStatus: 'connected',
    isConnected: true,
    isRefused: false,
    subscribe: jest.fn(() => false),
    resubscribe: jest.fn(() => false),
    unsubscribe: jest.fn(),
    sendCommand: jest.fn((name: string, key: string, args: Record<string, unknown>) => {
      sent.push({ name, key, args });
      return 'sent';
    }),
    addEventHandler: (h: (key: string, data: unknown) => void) => void handlers.add(h),
    removeEventHandler: (h: (key: string, data: unknown) => void) => void handlers.delete(h),
  } as unknown as RealtimeContextValue;
  const emit = (key: string, data: unknown) => act(() => handlers.forEach((h) => h(key, data)));
  const answer = (sessionId: string) => {
    const request = [...sent].reverse().find((s) => s.name === 'session_get_snapshot' && s.key === `agent-session:${sessionId}::chat`)!;
    emit(request.key, { event: 'agent_session_snapshot', requestId: request.args.request_id, snapshot: snapshot(sessionId) });
  };
  return { value, sent, emit, answer, handlers };
}

beforeEach(() => UserStore.setItem({ id: 'u1' }));

describe('useWorkSessionControls', () => {
  it('is ready for its own session only, and starts from nothing for another', () => {
    const rt = fakeRealtime();
    const wrapper = ({ children }: { children: React.ReactNode }) => <RealtimeContext.Provider value={rt.value}>{children}</RealtimeContext.Provider>;
    const { result, rerender } = renderHook(({ sid }) => useWorkSessionControls('w1', sid), { wrapper, initialProps: { sid: 's1' } });
    expect(result.current.scope).toBe('["u1","w1","s1"]');
    rt.answer('s1');
    expect(result.current).toMatchObject({ ready: true, isConnected: true, snapshot: { sessionId: 's1' } });

    rerender({ sid: 's2' });
    expect(result.current).toMatchObject({ scope: '["u1","w1","s2"]', ready: false, snapshot: null });
    expect(rt.value.unsubscribe).toHaveBeenCalledWith('agent-session:s1::chat');
    // A late answer for the first session changes nothing here.
    rt.emit('agent-session:s1::chat', { event: 'agent_session_snapshot', snapshot: snapshot('s1') });
    expect(result.current.snapshot).toBeNull();
    rt.answer('s2');
    expect(result.current.snapshot?.sessionId).toBe('s2');
  });

  it('leaving the screen with a command in flight unsubscribes and drops its handler', () => {
    const rt = fakeRealtime();
    const wrapper = ({ children }: { children: React.ReactNode }) => <RealtimeContext.Provider value={rt.value}>{children}</RealtimeContext.Provider>;
    const { result, unmount } = renderHook(() => useWorkSessionControls('w1', 's1'), { wrapper });
    rt.answer('s1');
    act(() => void result.current.execute({ kind: 'pause' }));
    expect(result.current.pending?.command.kind).toBe('pause');
    unmount();
    expect(rt.value.unsubscribe).toHaveBeenCalledWith('agent-session:s1::chat');
    expect(rt.handlers.size).toBe(0);
  });
});
