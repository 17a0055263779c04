import type { AgentModelSelection } from '@/lib/agent-sessions';

// Session composers, one per user and session, outliving a screen while they hold something unsent.

export type SubmissionStatus = 'pending' | 'accepted' | 'rejected' | 'unconfirmed';

export interface SessionSubmission {
  requestId: string;
  text: string;
  attachments: string[];
  createdAt: string;
  status: SubmissionStatus;
  selection: AgentModelSelection | null;
  selectionVersion: number;
  /** The key of the row it sits after; null at the top, undefined when unknown (before the first streaming row). */
  afterId: string | null | undefined;
}

export interface ComposerState {
  draft: string;
  attachments: string[];
  submissions: SessionSubmission[];
  selection: AgentModelSelection | null;
  selectionDirty: boolean;
  selectionVersion: number;
}

const EMPTY: ComposerState = { draft: '', attachments: [], submissions: [], selection: null, selectionDirty: false, selectionVersion: 0 };

interface Entry {
  state: ComposerState;
  listeners: Set<() => void>;
  screens: number;
}

const entries = new Map<string, Entry>();
let owner: string | null = null;

export const composerKey = (userId: string, sessionId: string) => JSON.stringify([userId, sessionId]);

function entryOf(key: string): Entry {
  let entry = entries.get(key);
  if (!entry) {
    entry = { state: EMPTY, listeners: new Set(), screens: 0 };
    entries.set(key, entry);
  }
  return entry;
}

const holdsSomething = (state: ComposerState) => state.draft !== '' || state.attachments.length > 0 || state.submissions.length > 0;

function disposeIfIdle(key: string) {
  const entry = entries.get(key);
  if (entry && entry.screens === 0 && entry.listeners.size === 0 && !holdsSomething(entry.state)) entries.delete(key);
}

/** Every composer goes when another user signs in. */
export function useComposerOwner(userId: string) {
  if (owner !== userId) {
    entries.clear();
    owner = userId;
  }
}

export const composerStore = {
  get: (key: string): ComposerState => entries.get(key)?.state ?? EMPTY,
  update(key: string, change: (state: ComposerState) => ComposerState) {
    const entry = entryOf(key);
    const next = change(entry.state);
    if (next === entry.state) return;
    entry.state = next;
    for (const listener of [...entry.listeners]) listener();
    disposeIfIdle(key);
  },
  subscribe(key: string, listener: () => void) {
    const entry = entryOf(key);
    entry.listeners.add(listener);
    return () => {
      entry.listeners.delete(listener);
      disposeIfIdle(key);
    };
  },
  /** A screen shows the composer; the returned function says it left. */
  attach(key: string) {
    entryOf(key).screens += 1;
    return () => {
      const entry = entries.get(key);
      if (!entry) return;
      entry.screens -= 1;
      disposeIfIdle(key);
    };
  },
  clearForTests() {
    entries.clear();
    owner = null;
  },
};
