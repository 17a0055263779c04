// Records of the shared-context API: what an agent treats as true in a room, for a person and for a workspace.

export interface ContextInstructions {
  text: string;
  revision: number;
}

export interface ContextFact {
  id: string;
  text: string;
  subject?: string | null;
}

export interface ContextFacts {
  facts: ContextFact[];
  revision: number;
}

/** A fact as edited: kept facts carry their id, new ones do not. */
export interface FactDraft {
  id?: string;
  text: string;
  subject?: string | null;
}

/** Room instructions and facts may be edited only once the room has a first message. */
export interface RoomContextRecordMeta {
  canEdit?: boolean;
  hasMessages?: boolean;
}

export type RoomInstructions = ContextInstructions & RoomContextRecordMeta;
export type RoomFacts = ContextFacts & RoomContextRecordMeta;

/** One node of a memory tree, as the service sends it. */
export interface MemoryNode {
  id: string;
  title?: string | null;
  content?: string | null;
  updatedAt?: string | null;
  children?: MemoryNode[];
}

export interface MemoryTree {
  nodes: MemoryNode[];
  updatedAt?: string | null;
  refreshedAt?: string | null;
}

export interface PersonalMemoryState {
  nodes: MemoryNode[];
  updatedAt?: string | null;
}

export interface PersonalContext {
  instructions: ContextInstructions;
  privateFacts: ContextFacts;
  sharedFacts: ContextFacts;
  memory: PersonalMemoryState;
}

export interface WorkspaceContextDocuments {
  instructions: ContextInstructions;
  facts: ContextFacts;
  canEdit: boolean;
}

export type ContextLinkDirection = 'incoming' | 'outgoing';

export interface ContextLink {
  destinationId: string;
  sourceId: string;
  name?: string | null;
  active: boolean;
  reason?: string | null;
  canRemove: boolean;
}

export interface ContextLinksPage {
  links: ContextLink[];
  nextCursor: string | null;
  canCreate: boolean;
  /** Incoming direction only: the destination's member count. */
  memberCount?: number;
}

export interface RoomSeal {
  sealed: boolean;
  canEdit: boolean;
}

export interface ContextEvidenceItem {
  id: string;
  text?: string | null;
  fileName?: string | null;
  at?: string | null;
}

export interface ContextEvidencePage {
  items: ContextEvidenceItem[];
  nextCursor: string | null;
}

export type FactVisibility = 'PRIVATE' | 'SHARED';

/** Which record a context editor changes. */
export type InstructionsTarget =
  | { scope: 'room'; roomId: string; kind: 'instructions' }
  | { scope: 'personal' | 'workspace'; workspaceId: string; kind: 'instructions' };
export type FactsTarget =
  | { scope: 'room'; roomId: string; kind: 'facts' }
  | { scope: 'personal'; workspaceId: string; kind: 'privateFacts' | 'sharedFacts' }
  | { scope: 'workspace'; workspaceId: string; kind: 'facts' };
export type ContextTarget = InstructionsTarget | FactsTarget;

export const MAX_EDITED_FACTS = 64;
export const DEFAULT_WORKSPACE_MEMORY_REF = 'workspace';
