import { apiFetch, resolveApiUrl, versionedPath, withQuery } from '@/lib/api';

import {
  DEFAULT_WORKSPACE_MEMORY_REF,
  type ContextEvidencePage,
  type ContextFacts,
  type ContextInstructions,
  type ContextLinkDirection,
  type ContextLinksPage,
  type FactVisibility,
  type MemoryNode,
  type MemoryTree,
  type PersonalContext,
  type RoomFacts,
  type RoomInstructions,
  type RoomSeal,
  type WorkspaceContextDocuments,
} from './types';

// The shared-context endpoints. Ids are encoded: a room or workspace id never changes the path it is put in.

const enc = encodeURIComponent;
const room = (roomId: string) => `/api/channels/${enc(roomId)}/context`;
const workspace = (workspaceId: string) => `/api/workspaces/${enc(workspaceId)}/context`;
const me = (workspaceId: string) => `${workspace(workspaceId)}/me`;

/** Body of an instructions edit. */
export interface InstructionsEdit {
  text: string;
  revision: number;
}

/** Body of a facts edit: kept facts by id, new ones with their subject when given. */
export interface FactsEdit {
  facts: ({ id: string; text: string } | { text: string; subject?: string })[];
  revision: number;
}

const get = <T>(path: string, signal?: AbortSignal) => apiFetch<T>(versionedPath(path), { signal });
const put = <T>(path: string, body: unknown) => apiFetch<T>(versionedPath(path), { method: 'PUT', body });

export const getRoomInstructions = (roomId: string, signal?: AbortSignal) => get<RoomInstructions>(`${room(roomId)}/instructions`, signal);
export const putRoomInstructions = (roomId: string, body: InstructionsEdit) => put<RoomInstructions>(`${room(roomId)}/instructions`, body);
export const getRoomFacts = (roomId: string, signal?: AbortSignal) => get<RoomFacts>(`${room(roomId)}/facts`, signal);
export const putRoomFacts = (roomId: string, body: FactsEdit) => put<RoomFacts>(`${room(roomId)}/facts`, body);
export const getRoomMemory = (roomId: string, signal?: AbortSignal) => get<MemoryTree>(`${room(roomId)}/memory`, signal);
export const getRoomMemoryNode = (roomId: string, nodeId: string, signal?: AbortSignal) => get<MemoryNode>(`${room(roomId)}/memory/${enc(nodeId)}`, signal);

export function getContextLinks(roomId: string, direction: ContextLinkDirection, cursor: string | null, signal?: AbortSignal) {
  const query: Record<string, string> = { direction };
  if (cursor) query.cursor = cursor;
  return apiFetch<ContextLinksPage>(withQuery(versionedPath(`${room(roomId)}/links`), query), { signal });
}

export const addContextLink = (destinationId: string, sourceId: string) =>
  apiFetch<unknown>(versionedPath(`${room(destinationId)}/links/${enc(sourceId)}`), { method: 'PUT', body: {} });
export const removeContextLink = (destinationId: string, sourceId: string) =>
  apiFetch<unknown>(versionedPath(`${room(destinationId)}/links/${enc(sourceId)}`), { method: 'DELETE' });

export const getRoomSeal = (roomId: string, signal?: AbortSignal) => get<RoomSeal>(`${room(roomId)}/seal`, signal);
export const putRoomSeal = (roomId: string, sealed: boolean) => put<RoomSeal>(`${room(roomId)}/seal`, { sealed });

export function getContextEvidence(roomId: string, sourceId: string, ref: string, cursor: string | null, signal?: AbortSignal) {
  const query: Record<string, string> = { ref };
  if (cursor) query.cursor = cursor;
  return apiFetch<ContextEvidencePage>(withQuery(versionedPath(`${room(roomId)}/sources/${enc(sourceId)}`), query), { signal });
}

/** Where a file of a context source is read (through the authenticated reader). */
export const contextEvidenceFileUrl = (roomId: string, sourceId: string, fileName: string) =>
  resolveApiUrl(versionedPath(`${room(roomId)}/sources/${enc(sourceId)}/files/${enc(fileName)}`));

export const getPersonalContext = (workspaceId: string, signal?: AbortSignal) => get<PersonalContext>(me(workspaceId), signal);
export const putPersonalInstructions = (workspaceId: string, body: InstructionsEdit) => put<ContextInstructions>(`${me(workspaceId)}/instructions`, body);
export const putPrivateFacts = (workspaceId: string, body: FactsEdit) => put<ContextFacts>(`${me(workspaceId)}/facts/private`, body);
export const putSharedFacts = (workspaceId: string, body: FactsEdit) => put<ContextFacts>(`${me(workspaceId)}/facts/shared`, body);
export const putFactVisibility = (workspaceId: string, factId: string, visibility: FactVisibility) =>
  put<PersonalContext>(`${me(workspaceId)}/facts/${enc(factId)}/visibility`, { visibility });
export const clearPersonalMemory = (workspaceId: string) => apiFetch<unknown>(versionedPath(`${me(workspaceId)}/memory`), { method: 'DELETE' });

export const getWorkspaceContext = (workspaceId: string, signal?: AbortSignal) => get<WorkspaceContextDocuments>(workspace(workspaceId), signal);
export function getWorkspaceMemory(workspaceId: string, ref: string = DEFAULT_WORKSPACE_MEMORY_REF, signal?: AbortSignal) {
  return apiFetch<MemoryTree>(withQuery(versionedPath(`${workspace(workspaceId)}/memory`), { ref }), { signal });
}
export const putWorkspaceInstructions = (workspaceId: string, body: InstructionsEdit) => put<ContextInstructions>(`${workspace(workspaceId)}/instructions`, body);
export const putWorkspaceFacts = (workspaceId: string, body: FactsEdit) => put<ContextFacts>(`${workspace(workspaceId)}/facts`, body);
