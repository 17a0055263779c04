import { useMemo, useSyncExternalStore } from 'react';

import { Typers, type Typer } from './typers';

// The receiver side of the typing indicator: one map of typers for the page, fed by every open conversation's
// controller, read per room and thread.

const listeners = new Set<() => void>();
let snapshot: readonly Typer[] = [];

const typers = new Typers(() => {
  snapshot = typers.list();
  for (const listener of [...listeners]) listener();
});

export function subscribeTypingUsers(listener: () => void): () => void {
  listeners.add(listener);
  return () => {
    listeners.delete(listener);
  };
}

export function typingUsersSnapshot(): readonly Typer[] {
  return snapshot;
}

/** A typing_started event; the current user's own is not listed. */
export function recordTypingStarted(event: Record<string, unknown>, currentUserId: string | undefined): void {
  typers.started(event, currentUserId);
}

export function recordTypingStopped(userId: string | undefined): void {
  typers.stopped(userId);
}

function inConversation(list: readonly Typer[], roomId: string | undefined, threadRootId?: string | null): Typer[] {
  const thread = threadRootId ?? '';
  return list.filter((typer) => typer.roomId === roomId && typer.threadRootId === thread);
}

/** Who types in a room (no thread) or in one of its threads. */
export function getTypingUsers(roomId: string | undefined, threadRootId?: string | null): Typer[] {
  return inConversation(snapshot, roomId, threadRootId);
}

export function clearAllTypingUsers(): void {
  typers.clear();
  snapshot = [];
  for (const listener of [...listeners]) listener();
}

export function useTypingUsers(roomId: string | undefined, threadRootId?: string | null): Typer[] {
  const list = useSyncExternalStore(subscribeTypingUsers, typingUsersSnapshot, typingUsersSnapshot);
  return useMemo(() => inConversation(list, roomId, threadRootId), [list, roomId, threadRootId]);
}
