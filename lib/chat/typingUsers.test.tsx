import { act, renderHook } from '@testing-library/react';

import { TYPING_TIMEOUT_MS } from './typers';
import { clearAllTypingUsers, getTypingUsers, recordTypingStarted, recordTypingStopped, useTypingUsers } from './typingUsers';

beforeEach(() => jest.useFakeTimers());
afterEach(() => {
  clearAllTypingUsers();
  jest.useRealTimers();
});

const started = (userId: string, channelId: string, threadRootId?: string) => recordTypingStarted({ userId, userName: userId.toUpperCase(), channelId, threadRootId }, 'me');

describe('typing users', () => {
  it('lists the typers of a room or of one thread, never the current user', () => {
    started('alice', 'r1');
    started('bob', 'r1', 't1');
    started('carol', 'r2');
    started('me', 'r1');
    expect(getTypingUsers('r1').map((typer) => typer.userId)).toEqual(['alice']);
    expect(getTypingUsers('r1', 't1').map((typer) => typer.userId)).toEqual(['bob']);
    expect(getTypingUsers('r2', null).map((typer) => typer.userName)).toEqual(['CAROL']);
  });

  it('drops a typer 5 s after the last typing_started, or at once on typing_stopped', () => {
    const { result } = renderHook(() => useTypingUsers('r1'));
    act(() => started('alice', 'r1'));
    act(() => jest.advanceTimersByTime(TYPING_TIMEOUT_MS - 1));
    act(() => started('alice', 'r1'));
    act(() => jest.advanceTimersByTime(TYPING_TIMEOUT_MS - 1));
    expect(result.current.map((typer) => typer.userId)).toEqual(['alice']);
    act(() => jest.advanceTimersByTime(1));
    expect(result.current).toEqual([]);

    act(() => started('bob', 'r1'));
    act(() => recordTypingStopped('bob'));
    expect(result.current).toEqual([]);
  });

  it('empties on clearAllTypingUsers', () => {
    const { result } = renderHook(() => useTypingUsers('r1'));
    act(() => {
      started('alice', 'r1');
      started('bob', 'r1');
    });
    expect(result.current).toHaveLength(2);
    act(() => clearAllTypingUsers());
    expect(result.current).toEqual([]);
  });
});
