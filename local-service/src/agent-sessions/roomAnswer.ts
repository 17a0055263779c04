import { CORVESSA_ID, type ChatMessage, type Room } from '../chat/model';
import { messageToWire, replyMetadataOf } from '../chat/wire';

import type { EngineDeps, RunState } from './engineTypes';
import { settledRoomItems, storedItem, type StreamItem } from './script';
import { isTerminal, sessionRecord, type AgentSession } from './session';

// The room's side of a task: its card streams in the room, and its answer is a message of the room.

export class RoomAnswers {
  constructor(
    private readonly deps: EngineDeps,
    private readonly runOf: (sessionId: string) => RunState | undefined,
  ) {}

  private roomOf(session: AgentSession): Room | undefined {
    const found = this.deps.store().rooms.get(session.roomId);
    return found;
  }

  roomEvent(session: AgentSession, data: Record<string, unknown>): void {
    const room = this.roomOf(session);
    if (!room) return;
    this.deps.announceRoom(room, {
      channel_id: room.id,
      triggering_message_id: session.triggerId,
      thread_root_id: session.threadRootId,
      agent_session: sessionRecord(session),
      ...data,
    });
  }

  /**
   * The answers still in progress in a room, as the chunk that carries each one so far: a subscriber that came
   * after the task started (or was away while it ran) hears them at once instead of at the next step, which may
   * not come before someone answers a question.
   */
  activeRoomChunks(sessions: Iterable<AgentSession>, roomId: string): Record<string, unknown>[] {
    const chunks: Record<string, unknown>[] = [];
    for (const session of sessions) {
      const run = this.runOf(session.sessionId);
      if (session.roomId !== roomId || !run || isTerminal(session.state)) continue;
      const room = this.roomOf(session);
      if (!room) continue;
      chunks.push({
        channel_id: room.id,
        triggering_message_id: session.triggerId,
        thread_root_id: session.threadRootId,
        agent_session: sessionRecord(session),
        event: 'ai_chunk_broadcast',
        content: '',
        messages_until_now: this.roomItemsOf(run),
      });
    }
    return chunks;
  }

  private roomItemsOf(run: RunState): StreamItem[] {
    return [...run.roomItems, ...run.frame].filter((item) => item.msg_type !== 'answer_given');
  }

  roomChunk(session: AgentSession, run: RunState): void {
    this.roomEvent(session, { event: 'ai_chunk_broadcast', content: '', messages_until_now: this.roomItemsOf(run) });
  }

  /**
   * The room's answer: stored from the start (the room's history, a reload and the message actions know it by its
   * id), kept in step with the run, and announced when the task ends.
   */
  syncAnswer(session: AgentSession, create: boolean): ChatMessage | undefined {
    const room = this.roomOf(session);
    const run = this.runOf(session.sessionId);
    if (!room || !run) return undefined;
    let message = session.answerId ? room.messages.get(session.answerId) : undefined;
    if (!message || message.isDeleted) {
      const trigger = room.messages.get(session.triggerId);
      if (!create || !trigger) return undefined;
      message = this.deps.store().addMessage(room, { userId: CORVESSA_ID, role: 'assistant', content: [], at: Date.now(), threadRootId: session.threadRootId, triggeringMessageId: trigger.id });
      session.answerId = message.id;
    }
    const items = isTerminal(session.state) ? settledRoomItems(run.roomItems) : this.roomItemsOf(run);
    message.content = items.map(storedItem);
    message.agentSession = sessionRecord(session);
    message.agentSessionSummary =
      session.outputCursor >= 1 ? { response_id: message.id, revision: session.outputCursor, state: session.state, published_message_id: message.id } : undefined;
    return message;
  }

  /** The task ended: the room hears its stored answer, or that there is none when it was stopped before any output. */
  finishRoom(session: AgentSession, discard: boolean): void {
    const room = this.roomOf(session);
    if (!room) return;
    const store = this.deps.store();
    if (discard) {
      const stored = session.answerId ? room.messages.get(session.answerId) : undefined;
      if (stored && !stored.isDeleted) {
        store.deleteMessage(room, stored);
        this.deps.announceRoom(room, { event: 'message_deleted', channel_id: room.id, message_id: stored.id, thread_root_id: stored.threadRootId });
      }
      session.answerId = null;
      this.roomEvent(session, { event: 'ai_cancelled' });
      return;
    }
    const message = this.syncAnswer(session, true);
    if (!message) {
      this.roomEvent(session, { event: 'ai_cancelled' });
      return;
    }
    const full = message.content.filter((item) => item.msg_type === 'answer').map((item) => String(item.text)).join('\n');
    this.roomEvent(session, { event: 'ai_complete', full_response: full });
    this.deps.announceRoom(room, { event: 'new_message', ...messageToWire(store, room, message) });
    if (message.threadRootId) {
      const metadata = replyMetadataOf(room, message.threadRootId);
      if (metadata) this.deps.announceRoom(room, { event: 'reply_metadata_update', channel_id: room.id, thread_root_id: message.threadRootId, ...metadata });
    }
  }
}
