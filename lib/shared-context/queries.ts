import { useMutation, useQueries, useQuery, useQueryClient, type QueryClient } from '@tanstack/react-query';

import * as api from './api';
import { SHARED_CONTEXT_GC_TIME_MS, SharedContextQueryKeys as Keys } from './keys';
import {
  DEFAULT_WORKSPACE_MEMORY_REF,
  type ContextLinkDirection,
  type ContextLinksPage,
  type FactVisibility,
  type PersonalContext,
  type RoomSeal,
} from './types';

// Shared-context queries: kept five minutes once unused and never written to the saved cache.

const common = { gcTime: SHARED_CONTEXT_GC_TIME_MS, meta: { persist: false } } as const;

export function useRoomInstructions(roomId: string | null | undefined, enabled = true) {
  return useQuery({ ...common, queryKey: Keys.roomInstructions(roomId ?? ''), queryFn: ({ signal }) => api.getRoomInstructions(roomId!, signal), enabled: enabled && !!roomId });
}

export function useRoomFacts(roomId: string | null | undefined, enabled = true) {
  return useQuery({ ...common, queryKey: Keys.roomFacts(roomId ?? ''), queryFn: ({ signal }) => api.getRoomFacts(roomId!, signal), enabled: enabled && !!roomId });
}

export function useRoomMemory(roomId: string | null | undefined, enabled = true) {
  return useQuery({ ...common, queryKey: Keys.roomMemory(roomId ?? ''), queryFn: ({ signal }) => api.getRoomMemory(roomId!, signal), enabled: enabled && !!roomId });
}

export function useRoomMemoryNode(roomId: string | null | undefined, nodeId: string | null | undefined) {
  return useQuery({
    ...common,
    queryKey: Keys.roomMemoryNode(roomId ?? '', nodeId ?? ''),
    queryFn: ({ signal }) => api.getRoomMemoryNode(roomId!, nodeId!, signal),
    enabled: !!roomId && !!nodeId,
  });
}

/** One page of a room's context links in one direction. */
export function useContextLinks(roomId: string | null | undefined, direction: ContextLinkDirection, cursor: string | null = null, enabled = true) {
  return useQuery<ContextLinksPage>({
    ...common,
    queryKey: Keys.roomLinksPage(roomId ?? '', direction, cursor),
    queryFn: ({ signal }) => api.getContextLinks(roomId!, direction, cursor, signal),
    enabled: enabled && !!roomId,
  });
}

export interface ContextLinkChange {
  action: 'add' | 'remove';
  destinationId: string;
  sourceId: string;
}

/** Adds or removes a link; both rooms' link pages are refetched afterwards. */
export function useChangeContextLink() {
  const queryClient = useQueryClient();
  return useMutation({
    mutationFn: ({ action, destinationId, sourceId }: ContextLinkChange) =>
      action === 'add' ? api.addContextLink(destinationId, sourceId) : api.removeContextLink(destinationId, sourceId),
    onSettled: (_data, _error, { destinationId, sourceId }) =>
      Promise.all([
        queryClient.invalidateQueries({ queryKey: Keys.roomLinks(destinationId) }),
        queryClient.invalidateQueries({ queryKey: Keys.roomLinks(sourceId) }),
      ]),
  });
}

export function useRoomSeal(roomId: string | null | undefined, enabled = true) {
  return useQuery<RoomSeal>({ ...common, queryKey: Keys.roomSeal(roomId ?? ''), queryFn: ({ signal }) => api.getRoomSeal(roomId!, signal), enabled: enabled && !!roomId });
}

/** Seals or unseals a room; sealing revokes its links, so they are refetched too. */
export function useSetRoomSeal(roomId: string) {
  const queryClient = useQueryClient();
  return useMutation({
    mutationFn: (sealed: boolean) => api.putRoomSeal(roomId, sealed),
    onSuccess: (seal) => queryClient.setQueryData(Keys.roomSeal(roomId), seal),
    onSettled: () => Promise.all([queryClient.invalidateQueries({ queryKey: Keys.roomSeal(roomId) }), queryClient.invalidateQueries({ queryKey: Keys.roomLinks(roomId) })]),
  });
}

const evidenceQuery = (roomId: string, sourceId: string, ref: string, cursor: string | null) => ({
  ...common,
  queryKey: Keys.evidence(roomId, sourceId, ref, cursor),
  queryFn: ({ signal }: { signal: AbortSignal }) => api.getContextEvidence(roomId, sourceId, ref, cursor, signal),
  enabled: !!roomId && !!sourceId,
  // Access is checked by the service on every read, so a shown page is never taken from the cache alone.
  refetchOnMount: 'always' as const,
  refetchOnWindowFocus: 'always' as const,
  retry: false,
});

/** What a context source contributed; always asked again when shown. */
export function useContextEvidence(roomId: string | null | undefined, sourceId: string | null | undefined, ref: string, cursor: string | null = null) {
  return useQuery(evidenceQuery(roomId ?? '', sourceId ?? '', ref, cursor));
}

/** Several pages of one ref at once, one query per cursor in the given order. */
export function useContextEvidencePages(roomId: string, sourceId: string, ref: string, cursors: readonly (string | null)[]) {
  return useQueries({ queries: cursors.map((cursor) => evidenceQuery(roomId, sourceId, ref, cursor)) });
}

/** Reads every shown page of a source again (the screen came back into view). */
export const refreshContextEvidence = (queryClient: QueryClient, roomId: string, sourceId: string) =>
  queryClient.invalidateQueries({ queryKey: Keys.evidenceOf(roomId, sourceId) });

export function usePersonalContext(workspaceId: string | null | undefined, enabled = true) {
  return useQuery<PersonalContext>({
    ...common,
    queryKey: Keys.personal(workspaceId ?? ''),
    queryFn: ({ signal }) => api.getPersonalContext(workspaceId!, signal),
    enabled: enabled && !!workspaceId,
  });
}

/** Moves one of the user's facts between private and shared. */
export function useSetFactVisibility(workspaceId: string) {
  const queryClient = useQueryClient();
  return useMutation({
    mutationFn: ({ factId, visibility }: { factId: string; visibility: FactVisibility }) => api.putFactVisibility(workspaceId, factId, visibility),
    onSettled: () => queryClient.invalidateQueries({ queryKey: Keys.personal(workspaceId) }),
  });
}

export function useClearPersonalMemory(workspaceId: string) {
  const queryClient = useQueryClient();
  return useMutation({
    mutationFn: () => api.clearPersonalMemory(workspaceId),
    onSettled: () => queryClient.invalidateQueries({ queryKey: Keys.personal(workspaceId) }),
  });
}

export function useWorkspaceContext(workspaceId: string | null | undefined, enabled = true) {
  return useQuery({
    ...common,
    queryKey: Keys.workspace(workspaceId ?? ''),
    queryFn: ({ signal }) => api.getWorkspaceContext(workspaceId!, signal),
    enabled: enabled && !!workspaceId,
  });
}

export function useWorkspaceMemory(workspaceId: string | null | undefined, ref: string = DEFAULT_WORKSPACE_MEMORY_REF, enabled = true) {
  return useQuery({
    ...common,
    queryKey: Keys.workspaceMemory(workspaceId ?? '', ref),
    queryFn: ({ signal }) => api.getWorkspaceMemory(workspaceId!, ref, signal),
    enabled: enabled && !!workspaceId,
  });
}

/** Refetches everything cached about a room's context (after a notice in the room, for example). */
export const refreshRoomContext = (queryClient: QueryClient, roomId: string) => queryClient.invalidateQueries({ queryKey: Keys.room(roomId) });
