import type { ContextLinkDirection } from './types';

// Query keys of shared context. A room's records sit under one prefix so a notice or a link change can refresh
// them together.

export const SharedContextQueryKeys = {
  all: ['sharedContext'] as const,
  room: (roomId: string) => ['sharedContext', 'room', roomId] as const,
  roomInstructions: (roomId: string) => ['sharedContext', 'room', roomId, 'instructions'] as const,
  roomFacts: (roomId: string) => ['sharedContext', 'room', roomId, 'facts'] as const,
  roomMemory: (roomId: string) => ['sharedContext', 'room', roomId, 'memory'] as const,
  roomMemoryNode: (roomId: string, nodeId: string) => ['sharedContext', 'room', roomId, 'memory', nodeId] as const,
  roomLinks: (roomId: string) => ['sharedContext', 'room', roomId, 'links'] as const,
  roomLinksPage: (roomId: string, direction: ContextLinkDirection, cursor: string | null) =>
    ['sharedContext', 'room', roomId, 'links', direction, cursor ?? ''] as const,
  roomSeal: (roomId: string) => ['sharedContext', 'room', roomId, 'seal'] as const,
  personal: (workspaceId: string) => ['sharedContext', 'personal', workspaceId] as const,
  workspace: (workspaceId: string) => ['sharedContext', 'workspace', workspaceId] as const,
  workspaceMemory: (workspaceId: string, ref: string) => ['sharedContext', 'workspace', workspaceId, 'memory', ref] as const,
  evidenceOf: (roomId: string, sourceId: string) => ['contextEvidence', roomId, sourceId] as const,
  evidence: (roomId: string, sourceId: string, ref: string, cursor: string | null) => ['contextEvidence', roomId, sourceId, ref, cursor ?? ''] as const,
};

export const SHARED_CONTEXT_GC_TIME_MS = 300000;
