export * from './types';
export { SharedContextQueryKeys, SHARED_CONTEXT_GC_TIME_MS } from './keys';
export { contextEvidenceFileUrl, type FactsEdit, type InstructionsEdit } from './api';
export {
  canAddFact,
  contextSaveErrorText,
  factsEditBody,
  factsUnchanged,
  instructionsUnchanged,
  isRevisionConflict,
  withNewFact,
} from './facts';
export { EVIDENCE_MESSAGES_REF, EVIDENCE_README_REF, evidenceMessages, evidenceRefFromLink, evidenceRefFromParam, getEvidenceRoute, olderEvidenceCursor } from './evidence';
export {
  refreshContextEvidence,
  refreshRoomContext,
  useChangeContextLink,
  useClearPersonalMemory,
  useContextEvidence,
  useContextEvidencePages,
  useContextLinks,
  usePersonalContext,
  useRoomFacts,
  useRoomInstructions,
  useRoomMemory,
  useRoomMemoryNode,
  useRoomSeal,
  useSetFactVisibility,
  useSetRoomSeal,
  useWorkspaceContext,
  useWorkspaceMemory,
  type ContextLinkChange,
} from './queries';
export {
  useContextDraft,
  useFactsDraft,
  useInstructionsDraft,
  type ConflictNotice,
  type ContextDraft,
  type FactsContextDraft,
  type SaveOutcome,
} from './draft';
