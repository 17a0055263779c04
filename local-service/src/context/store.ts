import { randomUUID } from 'node:crypto';

// What the service keeps as shared context: per room, per person in a workspace, and per workspace, each record
// with a revision that every edit must name. Links let a destination room read a source room.

export const MAX_FACTS = 64;
export const MAX_FACT_LENGTH = 1000;
export const MAX_INSTRUCTIONS_LENGTH = 8000;

export interface Instructions {
  text: string;
  revision: number;
}

export interface Fact {
  id: string;
  text: string;
  subject: string | null;
}

export interface Facts {
  facts: Fact[];
  revision: number;
}

export interface MemoryNode {
  id: string;
  title: string;
  content: string;
  updatedAt: string;
  children: MemoryNode[];
}

export interface RoomContext {
  instructions: Instructions;
  facts: Facts;
  sealed: boolean;
}

export interface PersonalRecord {
  instructions: Instructions;
  privateFacts: Facts;
  sharedFacts: Facts;
  memory: MemoryNode[];
  /** Whether what was learned before the person's first visit has been filled in (cleared memory stays empty). */
  memorySeeded: boolean;
}

export interface WorkspaceRecord {
  instructions: Instructions;
  facts: Facts;
}

export interface Link {
  destinationId: string;
  sourceId: string;
  createdBy: string;
  createdAt: number;
  /** Set when the source was sealed after the link was made: it stays revoked. */
  revoked: boolean;
  /** A reason forced by a test. */
  forcedReason?: string;
}

/** Kept facts name their id; new ones come without. */
export type FactEdit = { id?: string; text: string; subject?: string | null };

export class EditError extends Error {
  constructor(
    readonly status: number,
    message: string,
    readonly code: string,
  ) {
    super(message);
  }
}

const emptyInstructions = (): Instructions => ({ text: '', revision: 0 });
const emptyFacts = (): Facts => ({ facts: [], revision: 0 });
const iso = (ms = Date.now()) => new Date(ms).toISOString();

export const revisionConflict = () => new EditError(409, 'This changed since you opened it.', 'revision_conflict');

export class ContextStore {
  rooms = new Map<string, RoomContext>();
  personal = new Map<string, PersonalRecord>();
  workspaces = new Map<string, WorkspaceRecord>();
  links: Link[] = [];

  /** `isManager` tells whether a person owns or administers the workspace (the team's roles). */
  constructor(private readonly isManager: (userId: string) => boolean) {}

  room(roomId: string): RoomContext {
    let record = this.rooms.get(roomId);
    if (!record) {
      record = { instructions: emptyInstructions(), facts: emptyFacts(), sealed: false };
      this.rooms.set(roomId, record);
    }
    return record;
  }

  person(workspaceId: string, userId: string): PersonalRecord {
    const key = `${workspaceId}|${userId}`;
    let record = this.personal.get(key);
    if (!record) {
      record = { instructions: emptyInstructions(), privateFacts: emptyFacts(), sharedFacts: emptyFacts(), memory: [], memorySeeded: false };
      this.personal.set(key, record);
    }
    return record;
  }

  workspace(workspaceId: string): WorkspaceRecord {
    let record = this.workspaces.get(workspaceId);
    if (!record) {
      record = { instructions: emptyInstructions(), facts: emptyFacts() };
      this.workspaces.set(workspaceId, record);
    }
    return record;
  }

  canManageWorkspace(userId: string): boolean {
    return this.isManager(userId);
  }

  /** Every shared fact of the workspace's people, as workspace memory reads them. */
  sharedFactsOf(workspaceId: string): Fact[] {
    const out: Fact[] = [];
    for (const [key, record] of this.personal) if (key.startsWith(`${workspaceId}|`)) out.push(...record.sharedFacts.facts);
    return out;
  }

  link(destinationId: string, sourceId: string): Link | undefined {
    return this.links.find((l) => l.destinationId === destinationId && l.sourceId === sourceId);
  }
}

export function setInstructions(record: Instructions, text: unknown, revision: unknown): Instructions {
  if (typeof text !== 'string') throw new EditError(400, 'text must be a string', 'invalid_body');
  if (typeof revision !== 'number' || !Number.isInteger(revision)) throw new EditError(400, 'revision must be a whole number', 'invalid_body');
  const trimmed = text.trim();
  if (trimmed.length > MAX_INSTRUCTIONS_LENGTH) throw new EditError(422, `Instructions can be at most ${MAX_INSTRUCTIONS_LENGTH} characters.`, 'too_long');
  if (revision !== record.revision) throw revisionConflict();
  record.text = trimmed;
  record.revision += 1;
  return record;
}

/** Checks a facts edit whole before changing anything: kept facts must exist, and there is a limit. */
export function setFacts(record: Facts, facts: unknown, revision: unknown): Facts {
  if (!Array.isArray(facts)) throw new EditError(400, 'facts must be a list', 'invalid_body');
  if (typeof revision !== 'number' || !Number.isInteger(revision)) throw new EditError(400, 'revision must be a whole number', 'invalid_body');
  if (facts.length > MAX_FACTS) throw new EditError(422, `At most ${MAX_FACTS} facts can be saved at once.`, 'too_many_facts');
  const known = new Map(record.facts.map((f) => [f.id, f]));
  const next: Fact[] = [];
  const seen = new Set<string>();
  for (const raw of facts as FactEdit[]) {
    if (typeof raw !== 'object' || raw === null || typeof raw.text !== 'string') throw new EditError(400, 'Each fact needs a text', 'invalid_body');
    const text = raw.text.trim();
    if (!text) throw new EditError(400, 'A fact cannot be empty', 'invalid_body');
    if (text.length > MAX_FACT_LENGTH) throw new EditError(422, `A fact can be at most ${MAX_FACT_LENGTH} characters.`, 'too_long');
    if (raw.id !== undefined) {
      const kept = known.get(String(raw.id));
      // An id the record no longer holds was removed by someone else: the edit is stale.
      if (!kept || seen.has(kept.id)) throw revisionConflict();
      seen.add(kept.id);
      next.push({ ...kept, text });
    } else {
      const subject = typeof raw.subject === 'string' && raw.subject.trim() ? raw.subject.trim() : null;
      next.push({ id: randomUUID(), text, subject });
    }
  }
  if (revision !== record.revision) throw revisionConflict();
  record.facts = next;
  record.revision += 1;
  return record;
}

/** The memory a room's facts and instructions feed, rebuilt on every read. */
export function roomMemory(context: RoomContext, updatedAt = Date.now()): MemoryNode[] {
  if (!context.facts.facts.length && !context.instructions.text) return [];
  const stamp = iso(updatedAt);
  const children = context.facts.facts.map((f) => ({ id: `fact-${f.id}`, title: f.subject ?? 'Fact', content: f.text, updatedAt: stamp, children: [] }));
  const summary = context.instructions.text ? `The room asks: ${context.instructions.text}` : 'What this room has settled on so far.';
  return [{ id: 'room-summary', title: 'Room summary', content: summary, updatedAt: stamp, children }];
}

export function seedPersonalMemory(record: PersonalRecord, name: string): void {
  if (record.memorySeeded) return;
  record.memorySeeded = true;
  const stamp = iso();
  record.memory = [
    { id: randomUUID(), title: 'Working style', content: `${name} prefers short answers with the **decision first** and details after.`, updatedAt: stamp, children: [] },
    { id: randomUUID(), title: 'Current focus', content: 'Preparing the spring release notes and the onboarding checklist.', updatedAt: stamp, children: [] },
  ];
}

export function workspaceMemory(record: WorkspaceRecord, shared: Fact[], refreshedAt: number): MemoryNode[] {
  const stamp = iso(refreshedAt);
  const facts = [...record.facts.facts, ...shared];
  if (!facts.length) return [];
  return [
    {
      id: 'workspace-facts',
      title: 'What the team knows',
      content: `${facts.length} ${facts.length === 1 ? 'fact' : 'facts'} shared across the workspace.`,
      updatedAt: stamp,
      children: facts.map((f) => ({ id: `fact-${f.id}`, title: f.subject ?? 'Fact', content: f.text, updatedAt: stamp, children: [] })),
    },
  ];
}
