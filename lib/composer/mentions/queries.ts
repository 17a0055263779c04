import { keepPreviousData, useQuery, type Query } from '@tanstack/react-query';
import { useEffect, useState } from 'react';

import { MessageQueryKeys } from '@/lib/messages';
import { ESearchChannelType, searchChannels, searchRoomMentions } from '@/lib/rooms';

import { buildChannelSuggestions, buildFileSuggestions, parseMentionCandidates, type RoomFileEntry } from './suggestions';

// The lists behind the suggestions. Every keyword waits SUGGESTION_DEBOUNCE_MS after the last key before it is
// looked up, so typing a name sends one search.

export const SUGGESTION_DEBOUNCE_MS = 300;
export const MENTION_SEARCH_LIMIT = 5;
export const MENTION_SEARCH_STALE_MS = 60000;
export const CHANNEL_SUGGESTION_LIMIT = 10;

/** The value once it has held still for `delay` ms; undefined before the first settles. */
export function useDebouncedValue<T>(value: T, delay = SUGGESTION_DEBOUNCE_MS): T | undefined {
  const [settled, setSettled] = useState<{ value: T } | undefined>(undefined);
  useEffect(() => {
    const timer = setTimeout(() => setSettled({ value }), delay);
    return () => clearTimeout(timer);
  }, [value, delay]);
  return settled?.value;
}

const mentionKey = (roomId: string, workspaceId: string | null | undefined, query: string, limit: number) =>
  [...MessageQueryKeys.roomMentions(roomId, query), workspaceId ?? null, limit] as const;

/**
 * People (and agents) to mention in a room. While a new keyword loads, the last result of the same room and
 * workspace stays shown.
 */
export function useSearchRoomMentions(roomId: string, workspaceId: string | null | undefined, query: string | null, limit = MENTION_SEARCH_LIMIT) {
  const debounced = useDebouncedValue(query);
  const enabled = !!roomId && typeof debounced === 'string';
  const result = useQuery({
    queryKey: mentionKey(roomId, workspaceId, debounced ?? '', limit),
    queryFn: () => searchRoomMentions(roomId, { workspaceId: workspaceId ?? undefined, q: debounced ?? '', limit }),
    select: parseMentionCandidates,
    enabled,
    staleTime: MENTION_SEARCH_STALE_MS,
    meta: { persist: false },
    placeholderData: (previous: unknown, previousQuery: Query | undefined) => {
      const key = previousQuery?.queryKey;
      const sameScope = !!key && key[2] === roomId && key[4] === (workspaceId ?? null);
      return sameScope ? keepPreviousData(previous) : undefined;
    },
  });
  return { candidates: result.data ?? [], isLoading: !enabled || result.isLoading, isError: result.isError };
}

export function useChannelSuggestions(keyword: string | null) {
  const debounced = useDebouncedValue(keyword);
  const enabled = typeof debounced === 'string' && debounced.length > 0;
  const result = useQuery({
    queryKey: ['room', 'mentionChannels', debounced ?? ''] as const,
    queryFn: () => searchChannels({ q: debounced ?? '', limit: CHANNEL_SUGGESTION_LIMIT, channelType: ESearchChannelType.Channels }),
    select: buildChannelSuggestions,
    enabled,
    staleTime: MENTION_SEARCH_STALE_MS,
    meta: { persist: false },
    placeholderData: keepPreviousData,
  });
  return { channels: result.data ?? [], isLoading: !enabled || result.isLoading };
}

// ---- the room's files, from the files area

export interface RoomFilesPort {
  /** Every entry of the room's file system, listed recursively from the root. */
  listRecursive(roomId: string, signal?: AbortSignal): Promise<RoomFileEntry[]>;
}

let roomFiles: RoomFilesPort = { listRecursive: async () => [] };

export function setRoomFilesPort(port: RoomFilesPort): void {
  roomFiles = port;
}

export function useFileSuggestions(roomId: string, keyword: string | null) {
  const debounced = useDebouncedValue(keyword);
  const listing = useQuery({
    queryKey: ['room', 'mentionFiles', roomId] as const,
    queryFn: ({ signal }) => roomFiles.listRecursive(roomId, signal),
    enabled: !!roomId && keyword !== null,
    staleTime: MENTION_SEARCH_STALE_MS,
    meta: { persist: false },
  });
  const files = typeof debounced === 'string' && listing.data ? buildFileSuggestions(listing.data, debounced) : [];
  return { files, isLoading: listing.isLoading || typeof debounced !== 'string' };
}
