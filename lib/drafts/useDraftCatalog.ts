import { useInfiniteQuery, useQueries, useQueryClient } from '@tanstack/react-query';
import { useEffect, useMemo, useState } from 'react';

import { isFetchError } from '@/lib/api';
import { roomMetaQuery } from '@/lib/rooms';
import { DRAFTS, subscribeUserItem } from '@/lib/storage';

import { listDrafts, type DraftsPage } from './api';
import { buildDraftCatalog, mergeDraftSummaryPages, type DraftCatalogEntry } from './catalog';
import { readAllDrafts } from './localDrafts';

// The drafts list's data: the service's pages, the local records, and the room metas that decide which entries
// the user may still open.

export const DraftQueryKeys = {
  all: ['drafts'] as const,
  list: () => [...DraftQueryKeys.all, 'list'] as const,
};

export function useServerDraftCatalog() {
  const query = useInfiniteQuery({
    queryKey: DraftQueryKeys.list(),
    initialPageParam: null as string | null,
    queryFn: async ({ pageParam, signal }): Promise<DraftsPage> => {
      try {
        return await listDrafts(pageParam, signal);
      } catch (error) {
        // A later page the service no longer knows ends the list there.
        if (pageParam && isFetchError(error) && error.statusCode === 400) return { drafts: [], nextCursor: null };
        throw error;
      }
    },
    getNextPageParam: (last) => last.nextCursor ?? undefined,
    meta: { persist: false },
  });
  const summaries = useMemo(() => mergeDraftSummaryPages(query.data?.pages.map((p) => p.drafts) ?? []), [query.data]);
  return { ...query, summaries };
}

function useLocalDrafts() {
  const [records, setRecords] = useState(readAllDrafts);
  useEffect(() => subscribeUserItem(DRAFTS, () => setRecords(readAllDrafts())), []);
  return records;
}

export interface DraftCatalog {
  entries: DraftCatalogEntry[];
  isLoading: boolean;
  /** Nothing could be loaded. */
  isError: boolean;
  /** The service's list failed but local entries show. */
  isPartial: boolean;
  hasMore: boolean;
  loadMore(): void;
  refresh(): void;
}

export function useDraftCatalog(): DraftCatalog {
  const queryClient = useQueryClient();
  const server = useServerDraftCatalog();
  const local = useLocalDrafts();
  const candidates = useMemo(() => buildDraftCatalog(server.summaries, local), [server.summaries, local]);
  const roomIds = useMemo(() => [...new Set(candidates.map((e) => e.roomId))], [candidates]);
  const metas = useQueries({ queries: roomIds.map((id) => ({ ...roomMetaQuery(id), retry: false })) });
  const readable = useMemo(() => {
    const byRoom = new Map<string, boolean | undefined>();
    roomIds.forEach((id, i) => {
      const meta = metas[i];
      if (meta?.error) byRoom.set(id, !(isFetchError(meta.error) && (meta.error.statusCode === 403 || meta.error.statusCode === 404)));
      else if (meta?.data) byRoom.set(id, (meta.data as { isMember?: boolean }).isMember !== false);
      else byRoom.set(id, undefined);
    });
    return byRoom;
  }, [roomIds, metas]);
  const entries = useMemo(() => candidates.filter((e) => readable.get(e.roomId) !== false), [candidates, readable]);
  const metadataPending = metas.some((m) => m.isPending);
  return {
    entries,
    isLoading: server.isPending,
    isError: server.isError && entries.length === 0,
    isPartial: server.isError && entries.length > 0,
    hasMore: !server.isError && (!!server.hasNextPage || metadataPending),
    loadMore: () => {
      if (server.hasNextPage && !server.isFetchingNextPage && !server.isError) void server.fetchNextPage();
    },
    // A refresh starts again from the first page.
    refresh: () => void queryClient.resetQueries({ queryKey: DraftQueryKeys.list() }),
  };
}
