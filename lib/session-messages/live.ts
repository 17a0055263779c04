import { compareAgentSessions, isSessionTerminal, isValidAgentSession, type AgentSession } from '@/lib/agent-sessions';

import { compareSessionMessages, isNewerSessionMessage, isReceived } from './order';
import { toSessionMessage } from './parse';
import { convertStreamContent } from './streamContent';
import type { SessionHistoryPage, SessionMessage } from './types';
import { upsertSessionHistoryMessages } from './pages';

// The live side of one work session: what its stream "agent-session:{id}::chat" says between two history reads.
// Rows being generated, messages that arrived before the history shows them, and the session record that decides
// which events still count.

const isRecord = (value: unknown): value is Record<string, unknown> => value !== null && typeof value === 'object' && !Array.isArray(value);
const isIndex = (value: unknown): value is number => Number.isSafeInteger(value) && (value as number) >= 0;

type Position = [number, number, number, number];

function comparePositions(a: Position, b: Position): number {
  for (let i = 0; i < 4; i += 1) if (a[i] !== b[i]) return a[i] - b[i];
  return 0;
}

interface StreamState {
  streamId: string;
  step: number;
  position: Position | null;
  record: AgentSession | null;
  complete: boolean;
  row: SessionMessage | null;
}

export interface LiveSession {
  readonly sessionId: string;
  /** Applies one event of the stream; true when anything shown changed. */
  handle(data: unknown): boolean;
  /** The newest session record seen. */
  session(): AgentSession | null;
  /** Rows being generated, in the order their streams began. */
  streamRows(): SessionMessage[];
  /** Messages from the stream that the history may not show yet. */
  buffered(): SessionMessage[];
  /** Brings a fresh history result into line with what the stream already said. */
  reconcile(pages: readonly SessionHistoryPage[]): SessionHistoryPage[];
  /** Keeps the buffer through a reconcile (while the newest page is being re-read); call the result to let go. */
  retain(): () => void;
  /** Tells the session whether a history fetch is running (the buffer is cleared only between fetches). */
  setFetching(fetching: boolean): void;
  subscribe(listener: () => void): () => void;
  /** Changes with every change shown. */
  version(): number;
}

export interface LiveSessionOptions {
  /** The session's workspace, once known; records of another workspace are refused. */
  workspaceId?: string | null;
}

export function createLiveSession(sessionId: string, options: LiveSessionOptions = {}): LiveSession {
  let workspaceId = options.workspaceId ?? null;
  let current: AgentSession | null = null;
  let cutoff: number | null = null;
  let completedSteps = 0;
  let streams = new Map<string, StreamState>();
  const retired = new Set<string>();
  const buffer = new Map<string, SessionMessage>();
  let newestReceivedUserId = '';
  let retainers = 0;
  let fetching = false;
  let version = 0;
  const listeners = new Set<() => void>();

  const notify = () => {
    version += 1;
    for (const listener of [...listeners]) listener();
  };

  const noteReceivedUser = (message: SessionMessage) => {
    if (message.role === 'user' && isReceived(message) && message.id > newestReceivedUserId) newestReceivedUserId = message.id;
  };
  const isStaleQueued = (message: SessionMessage) => message.role === 'user' && !isReceived(message) && message.id <= newestReceivedUserId;

  const retire = (streamId: string) => {
    retired.add(streamId);
    return streams.delete(streamId);
  };

  /** The event's record: undefined without one, null when it is not a record of this session. */
  function recordOf(data: Record<string, unknown>): AgentSession | null | undefined {
    const raw = data.agentSession ?? data.snapshot;
    if (raw === undefined || raw === null) return undefined;
    if (!isValidAgentSession(raw) || raw.sessionId !== sessionId) return null;
    if (workspaceId && raw.workspaceId !== workspaceId) return null;
    return raw;
  }

  /** Keeps the newest record; a new generation starts the stream state over, a terminal one cuts it off. */
  function takeRecord(record: AgentSession): boolean {
    let changed = false;
    if (current && (record.generation as number) > (current.generation as number)) {
      changed = streams.size > 0;
      streams = new Map();
      completedSteps = 0;
      cutoff = null;
    }
    if (!current || compareAgentSessions(record, current) >= 0) {
      current = record;
      workspaceId = workspaceId ?? (record.workspaceId as string);
      if (isSessionTerminal(record.state) && cutoff === null) {
        cutoff = record.outputCursor as number;
        for (const stream of streams.values()) {
          if (stream.row?.isStreaming) {
            stream.row = { ...stream.row, isStreaming: false };
            changed = true;
          }
          stream.complete = true;
        }
      }
    }
    return changed;
  }

  function raiseCompletedSteps(steps: unknown): boolean {
    if (!Number.isSafeInteger(steps) || (steps as number) <= completedSteps) return false;
    completedSteps = steps as number;
    let changed = false;
    for (const [id, stream] of streams) {
      if (stream.step <= completedSteps) {
        streams.delete(id);
        changed = true;
      }
    }
    return changed;
  }

  function handleNewMessage(data: Record<string, unknown>): boolean {
    const message = toSessionMessage(data.message ?? data);
    if (!message) return false;
    if (isStaleQueued(message)) return false;
    let changed = false;
    if (isNewerSessionMessage(message, buffer.get(message.id))) {
      buffer.set(message.id, message);
      noteReceivedUser(message);
      changed = true;
    }
    if (typeof message.streamId === 'string' && message.streamId !== '') changed = retire(message.streamId) || changed;
    return changed;
  }

  function handleStreamEvent(name: string, data: Record<string, unknown>, record: AgentSession | undefined): boolean {
    const streamId = data.streamId;
    if (typeof streamId !== 'string' || streamId === '' || retired.has(streamId)) return false;
    if (!record || isSessionTerminal(record.state)) return false;
    if (current && (record.generation as number) < (current.generation as number)) return false;
    if (cutoff !== null && (record.outputCursor as number) <= cutoff) return false;
    const stream = streams.get(streamId);
    if (stream?.record && compareAgentSessions(record, stream.record) < 0) return false;

    if (name === 'ai_complete' || data.streamCommitted === true) {
      const state = stream ?? { streamId, step: 0, position: null, record, complete: false, row: null };
      state.complete = true;
      state.record = record;
      streams.set(streamId, state);
      if (state.row?.isStreaming) {
        state.row = { ...state.row, isStreaming: false };
        return true;
      }
      if (name === 'ai_complete') return false;
    }
    if (name !== 'ai_chunk_broadcast') return false;

    const position = [data.streamStep, data.streamEpoch, data.streamAttempt, data.messageStreamIndex];
    if (!position.every(isIndex)) return false;
    const at = position as Position;
    if (at[0] <= completedSteps) return false;
    if (stream?.position && comparePositions(at, stream.position) <= 0) return false;
    const items = Array.isArray(data.messagesUntilNow) ? data.messagesUntilNow : [];
    // A start outside the list cannot say where the row's content begins.
    if (data.contentStartIndex !== undefined && !(isIndex(data.contentStartIndex) && data.contentStartIndex <= items.length)) return false;
    const start = isIndex(data.contentStartIndex) ? data.contentStartIndex : 0;
    const complete = stream?.complete === true || data.streamCommitted === true;
    const row: SessionMessage = {
      id: streamId,
      revision: 0,
      role: 'assistant',
      createdAt: stream?.row?.createdAt ?? new Date().toISOString(),
      receivedAt: null,
      streamId,
      isStreaming: !complete,
      content: convertStreamContent(items, start),
      groundingMetadata: data.groundingMetadata,
    };
    streams.set(streamId, { streamId, step: at[0], position: at, record, complete, row });
    return true;
  }

  function handle(raw: unknown): boolean {
    if (!isRecord(raw)) return false;
    const name = typeof raw.event === 'string' ? raw.event : typeof raw.type === 'string' ? raw.type : '';
    const record = recordOf(raw);
    if (record === null) return false;
    let changed = false;
    if (record) changed = takeRecord(record);
    if (name === 'agent_session_snapshot' && record && !raw.requestId && record.generation === current?.generation) {
      changed = raiseCompletedSteps(record.completedSteps) || changed;
    }
    if (name === 'new_message') changed = handleNewMessage(raw) || changed;
    else if (typeof raw.streamId === 'string') changed = handleStreamEvent(name, raw, record) || changed;
    if (changed) notify();
    return changed;
  }

  function reconcile(pages: readonly SessionHistoryPage[]): SessionHistoryPage[] {
    const held = new Map<string, SessionMessage>();
    let newestFetched: SessionMessage | null = null;
    for (const page of pages) {
      for (const message of page.conversation.messages) {
        held.set(message.id, message);
        noteReceivedUser(message);
        if (message.streamId) retire(message.streamId);
        if (isReceived(message)) newestFetched = message;
      }
    }
    for (const [id, copy] of buffer) {
      const fetched = held.get(id);
      if (fetched && !isNewerSessionMessage(copy, fetched) && retainers === 0) buffer.delete(id);
    }
    // A queued copy older than what the agent has already taken in was taken in too.
    if (newestFetched) {
      for (const copy of buffer.values()) {
        if (copy.role === 'user' && !isReceived(copy) && compareSessionMessages(copy, newestFetched) < 0 && copy.id > newestReceivedUserId) {
          newestReceivedUserId = copy.id;
        }
      }
    }
    for (const [id, copy] of buffer) if (isStaleQueued(copy)) buffer.delete(id);
    let next = pages as SessionHistoryPage[];
    const last = next[next.length - 1];
    if (last && !last.nextAfterMessageId) {
      const queue = last.conversation.queuedMessages.filter((m) => !isStaleQueued(m));
      if (queue.length !== last.conversation.queuedMessages.length) next = [...next.slice(0, -1), { ...last, conversation: { ...last.conversation, queuedMessages: queue } }];
    }
    next = upsertSessionHistoryMessages(next, [...buffer.values()]);
    if (!fetching && retainers === 0) buffer.clear();
    return next;
  }

  return {
    sessionId,
    handle,
    session: () => current,
    streamRows: () => [...streams.values()].map((s) => s.row).filter((row): row is SessionMessage => row !== null && !retired.has(row.id)),
    buffered: () => [...buffer.values()],
    reconcile,
    retain: () => {
      retainers += 1;
      let released = false;
      return () => {
        if (released) return;
        released = true;
        retainers -= 1;
      };
    },
    setFetching: (value) => {
      fetching = value;
    },
    subscribe: (listener) => {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    version: () => version,
  };
}
