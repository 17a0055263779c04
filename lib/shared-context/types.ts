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

/** Who wrote a message of a source, as evidence shows it. */
export interface ContextEvidenceAuthor {
  id: string;
  name: string;
  role: string;
}

/** A file attached to a source message; `path` names it under the source's files. */
export interface ContextEvidenceAttachment {
  path: string;
  fileName: string;
  mimeType?: string | null;
}

export interface ContextEvidenceMessage {
  id: string;
  author: ContextEvidenceAuthor;
  createdAt: string;
  text: string;
  attachments: ContextEvidenceAttachment[];
}

/** One answer of the evidence request: the source's memory as a document, or a page of its messages. */
export interface ContextEvidencePage {
  ref: string;
  kind: 'document' | 'messages';
  source: { id: string; name: string };
  markdown: string | null;
  messages: ContextEvidenceMessage[];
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
