import { useQueryClient, type QueryClient } from '@tanstack/react-query';
import { useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState, useSyncExternalStore } from 'react';

import { compareMessageIds, isTimeOrderedMessageId, PLACEHOLDER_MESSAGE_ID, type Message } from '@/lib/messages';
import { RoomQueryKeys, threadLastRead, useGetRoomMeta } from '@/lib/rooms';

import { useAppFocused } from './appFocus';
import { useUpdateLastReadChannelMessage, useUpdateLastReadThreadReply } from './mutations';
import type { UnreadVisit } from './unreadVisit';

// The read-marker writer of one open message list: it keeps the position the conversation opened with (so the
// unread divider stays put while the user reads) and writes the position forward a moment after the list settles.

export const READ_MARKER_WRITE_DELAY_MS = 1000;

export interface UseReadMarkerOptions {
  roomId: string;
  threadRootId?: string | null;
  /** The merged messages, oldest first. */
  messages: readonly Message[];
  isLoading: boolean;
  /** Newer messages than the list holds exist: its last one is not where reading got to. */
  hasNewer?: boolean;
}

export interface ReadMarker {
  /** The read position the visit opened with: null when nothing was read, undefined while unknown. */
  initialLastReadMessageId: string | null | undefined;
  beginRestore: UnreadVisit['beginRestore'];
  abandonRestore: UnreadVisit['abandonRestore'];
  commitRestore: UnreadVisit['commitRestore'];
}

// What the visit knows of the position, kept in state so the initial position can follow it while rendering.
interface Track {
  key: string;
  known: string | null | undefined;
  initial: string | null | undefined;
  set: boolean;
  /** Automatic writing stopped: the position moved backwards, or a mark-unread restore was committed. */
  stopped: boolean;
  /** Positions this writer wrote itself: seeing them come back changes nothing. */
  written: readonly string[];
}

function newTrack(key: string): Track {
  return { key, known: undefined, initial: undefined, set: false, stopped: false, written: [] };
}

function follow(track: Track, known: string | null | undefined, hasMessages: boolean): Track {
  if (!track.set) {
    if (hasMessages && known !== undefined) return { ...track, known, initial: known, set: true };
    return track.known === known ? track : { ...track, known };
  }
  if (known === track.known) return track;
  if (known && track.written.includes(known)) return { ...track, known };
  return { ...track, known, initial: known, stopped: track.stopped || movedBackwards(known, track.known) };
}

function useRepliesLayoutData(queryClient: QueryClient, enabled: boolean): unknown {
  const subscribe = useCallback(
    (onChange: () => void) => {
      if (!enabled) return () => undefined;
      return queryClient.getQueryCache().subscribe((event) => {
        if (event.query.queryKey[0] === 'room' && event.query.queryKey[1] === RoomQueryKeys.repliesLayout[1]) onChange();
      });
    },
    [queryClient, enabled],
  );
  const read = () => (enabled ? queryClient.getQueryData(RoomQueryKeys.repliesLayout) : undefined);
  return useSyncExternalStore(subscribe, read, read);
}

/** A move to no position, or to an older time-ordered one. */
function movedBackwards(next: string | null | undefined, previous: string | null | undefined): boolean {
  if (!previous) return false;
  if (!next) return true;
  return isTimeOrderedMessageId(next) && isTimeOrderedMessageId(previous) && compareMessageIds(next, previous) < 0;
}

export function useReadMarker({ roomId, threadRootId, messages, isLoading, hasNewer = false }: UseReadMarkerOptions): ReadMarker {
  const queryClient = useQueryClient();
  const threadId = threadRootId || undefined;
  const meta = useGetRoomMeta(roomId);
  const layout = useRepliesLayoutData(queryClient, !!threadId);
  const focused = useAppFocused();
  const writeRoom = useUpdateLastReadChannelMessage(roomId, meta.data?.type);
  const writeThread = useUpdateLastReadThreadReply(roomId, threadId);
  const write = threadId ? writeThread.mutate : writeRoom.mutate;

  const known: string | null | undefined = threadId ? threadLastRead(layout, threadId) : meta.data ? (meta.data.lastReadMessageId ?? null) : undefined;
  const isMember = meta.data?.isMember === true;

  const key = `${roomId}:${threadId ?? ''}`;
  const [stored, setTrack] = useState<Track>(() => newTrack(key));
  const track = follow(stored.key === key ? stored : newTrack(key), known, messages.length > 0);
  if (track !== stored) setTrack(track);

  // The visit's restore claim, read by callbacks and timers only.
  const visit = useRef({ key, restorePending: false, track });
  useLayoutEffect(() => {
    if (visit.current.key !== key) visit.current = { key, restorePending: false, track };
    visit.current.track = track;
  });

  const timer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  const clearTimer = useCallback(() => {
    if (timer.current !== undefined) clearTimeout(timer.current);
    timer.current = undefined;
  }, []);

  const last = messages.length > 0 ? messages[messages.length - 1] : undefined;
  const lastWritten = useRef<{ key: string; id?: string }>({ key });
  useEffect(() => {
    if (!isMember || !focused || isLoading || hasNewer || !last || track.stopped) return;
    if (last.id === PLACEHOLDER_MESSAGE_ID || last.isEphemeral) return;
    if (lastWritten.current.key === key && last.id === lastWritten.current.id) return;
    if (visit.current.key === key && visit.current.restorePending) return;
    const messageId = last.id;
    timer.current = setTimeout(() => {
      timer.current = undefined;
      const v = visit.current;
      if (v.key !== key || v.restorePending || v.track.stopped) return;
      lastWritten.current = { key, id: messageId };
      setTrack((t) => (t.key === key ? { ...t, written: [...t.written, messageId] } : t));
      write(messageId, {
        // A failed write is forgotten, so the next change tries again.
        onError: () => {
          if (lastWritten.current.key === key && lastWritten.current.id === messageId) lastWritten.current = { key };
        },
      });
    }, READ_MARKER_WRITE_DELAY_MS);
    return clearTimer;
    // Any change of the list restarts the wait.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [key, isMember, focused, isLoading, hasNewer, messages, track.stopped]);

  const beginRestore = useCallback(() => {
    const v = visit.current;
    if (v.restorePending) return false;
    v.restorePending = true;
    clearTimer();
    return true;
  }, [clearTimer]);
  const abandonRestore = useCallback(() => {
    visit.current.restorePending = false;
  }, []);
  const commitRestore = useCallback(
    (lastReadMessageId: string | null) => {
      const v = visit.current;
      v.restorePending = false;
      v.track = { ...v.track, stopped: true };
      clearTimer();
      const restoredKey = v.key;
      setTrack((t) => (t.key === restoredKey ? { ...t, known: lastReadMessageId, initial: lastReadMessageId, set: true, stopped: true } : t));
    },
    [clearTimer, setTrack],
  );

  return useMemo(
    () => ({ initialLastReadMessageId: track.initial, beginRestore, abandonRestore, commitRestore }),
    [track.initial, beginRestore, abandonRestore, commitRestore],
  );
}
