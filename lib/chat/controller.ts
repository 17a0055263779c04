import { compareAgentSessions, isValidAgentSession, type AgentSession } from '@/lib/agent-sessions';
import {
  applyMessageReactions,
  applyReplyRootWorkSessionUpdate,
  ephemeralIdsKey,
  getEphemeralIdsByKey,
  getMessage,
  getOrCreateMessageStore,
  removeMessages,
  updateMessage,
  type ContentItem,
  type Message,
} from '@/lib/messages';

import { ChunkCoalescer } from './chunkCoalescer';
import { EResponsePhase, MARK_TTL_MS, PRUNE_INTERVAL_MS, TimedMarks } from './controllerState';
import { type Typer } from './typers';
import { recordTypingStarted, recordTypingStopped, subscribeTypingUsers, typingUsersSnapshot } from './typingUsers';
import { EWebSocketIncomingEvent as E, HISTORY_EVENTS, STREAM_EVENTS, type ChatEvent } from './events';
import { addOptimistic, applyReplyMetadata, deleteMessage, responseScopeOf, type ChatUser, type SendRequest, type WriteContext } from './conversationWrites';
import {
  applyChunk,
  onAccepted,
  onCancelled,
  onChunk,
  onComplete,
  onError,
  onNewMessage,
  onStatus,
  redirect,
  str,
  type ChatControllerDeps,
  type ChatEventData as Data,
  type ChatToast,
  type HandlerScope,
  type Translate,
} from './eventHandlers';

export { responseScopeOf, type ChatControllerDeps, type ChatToast, type ChatUser, type SendRequest, type Translate, type Typer };

// One conversation's chat controller, outside React: it keeps the conversation's state (phases, sessions, marks,
// answers in progress, typers), holds events back until the conversation is ready, passes each through the
// agent-session gate and hands it to its handler (eventHandlers.ts).

export class ChatRealtimeController {
  private readonly now: () => number;
  private readonly ctx: WriteContext;
  private readonly phases = new Map<string, EResponsePhase>();
  private readonly sessions = new Map<string, AgentSession>();
  private readonly active = new Set<string>();
  readonly cancelled: TimedMarks;
  readonly accepted: TimedMarks;
  readonly errorKeys: TimedMarks;
  private readonly coalescer: ChunkCoalescer<Data>;
  private readonly scope: HandlerScope;
  private queue: Data[] = [];
  private ready = false;
  private refetching = false;
  private readonly unsubscribeTypers: () => void;
  private pruneTimer: ReturnType<typeof setInterval> | undefined;
  private readonly listeners = new Set<() => void>();
  private snapshot: { activeAiResponses: ReadonlySet<string>; typers: readonly Typer[] } = { activeAiResponses: new Set(), typers: typingUsersSnapshot() };

  constructor(private readonly deps: ChatControllerDeps) {
    this.now = deps.now ?? Date.now;
    this.ctx = { ...deps, now: this.now };
    this.cancelled = new TimedMarks(this.now);
    this.accepted = new TimedMarks(this.now);
    this.errorKeys = new TimedMarks(this.now);
    this.coalescer = new ChunkCoalescer<Data>((trigger, chunk) => applyChunk(this.scope, trigger, chunk), {
      now: this.now,
      setTimeout: (fn, ms) => setTimeout(fn, ms),
      clearTimeout: (handle) => clearTimeout(handle as ReturnType<typeof setTimeout>),
    });
    this.scope = {
      deps,
      ctx: this.ctx,
      now: this.now,
      phases: this.phases,
      coalescer: this.coalescer,
      cancelled: this.cancelled,
      accepted: this.accepted,
      errorKeys: this.errorKeys,
      setActive: (trigger, on) => this.setActive(trigger, on),
    };
    this.pruneTimer = setInterval(() => this.prune(), PRUNE_INTERVAL_MS);
    // Typers are shared by the page's conversations; this one re-reads them when they change.
    this.unsubscribeTypers = subscribeTypingUsers(() => this.changed());
  }

  dispose(): void {
    if (this.pruneTimer) clearInterval(this.pruneTimer);
    this.pruneTimer = undefined;
    this.coalescer.clear();
    this.unsubscribeTypers();
    this.listeners.clear();
  }

  prune(): void {
    this.accepted.prune(MARK_TTL_MS);
    this.cancelled.prune(MARK_TTL_MS);
    this.errorKeys.prune(MARK_TTL_MS);
  }

  // ---- what screens read

  subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };

  getSnapshot = () => this.snapshot;

  private changed(): void {
    this.snapshot = { activeAiResponses: new Set(this.active), typers: typingUsersSnapshot() };
    for (const listener of [...this.listeners]) listener();
  }

  /** The typers of this conversation. */
  typingUsers(): Typer[] {
    const thread = this.deps.threadRootId ?? '';
    return this.snapshot.typers.filter((typer) => typer.roomId === this.deps.storeId && typer.threadRootId === thread);
  }

  isReady(): boolean {
    return this.ready;
  }

  isRefetching(): boolean {
    return this.refetching;
  }

  // ---- readiness and replay

  beginRefetch(): void {
    this.ready = false;
    this.refetching = true;
  }

  /** The focus refetch ended: the slots from before it are stale. */
  endRefetch(): void {
    this.refetching = false;
    this.clearThreadStreaming();
    this.markReady();
  }

  markReady(): void {
    this.refetching = false;
    if (this.ready) return;
    this.ready = true;
    // Sessions are seeded before the queue so that events older than what the history holds are dropped.
    this.seedSessions();
    const queued = this.queue;
    this.queue = [];
    for (const data of queued) this.route(data);
  }

  private seedSessions(): void {
    const store = getOrCreateMessageStore(this.deps.storeId);
    for (const message of Object.values(store)) {
      const trigger = str(message.triggeringMessageId);
      const session = message.agentSession;
      if (!trigger || !isValidAgentSession(session)) continue;
      const newest = this.sessions.get(trigger);
      if (!newest || compareAgentSessions(session, newest) > 0) this.sessions.set(trigger, session);
    }
  }

  private clearThreadStreaming(): void {
    const ids = getEphemeralIdsByKey(ephemeralIdsKey(this.deps.storeId, this.deps.threadRootId));
    for (const id of ids?.streamingMessageIds ?? []) this.coalescer.drop(id.replace(/_response_slot$/, ''));
    if (ids && ids.streamingMessageIds.length > 0) {
      removeMessages(this.deps.storeId, ids.streamingMessageIds);
      ids.streamingMessageIds = [];
    }
  }

  /** After a reconnect: every answer in progress is forgotten; the fetched history shows what was stored. */
  resetStreaming(): void {
    for (const key of this.streamingKeys()) {
      const ids = getEphemeralIdsByKey(key);
      if (!ids || ids.streamingMessageIds.length === 0) continue;
      removeMessages(this.deps.storeId, ids.streamingMessageIds);
      ids.streamingMessageIds = [];
    }
    this.phases.clear();
    this.coalescer.clear();
    this.active.clear();
    this.cancelled.clear();
    this.changed();
  }

  /** Seeds the answers in progress from the slots the thread already shows. */
  seedActiveFromSlots(): void {
    const ids = getEphemeralIdsByKey(ephemeralIdsKey(this.deps.storeId, this.deps.threadRootId));
    if (!ids || ids.streamingMessageIds.length === 0) return;
    for (const id of ids.streamingMessageIds) {
      const trigger = str(getMessage(this.deps.storeId, id)?.triggeringMessageId);
      if (trigger) this.active.add(trigger);
    }
    this.changed();
  }

  private streamingKeys(): string[] {
    const keys = [ephemeralIdsKey(this.deps.storeId, null)];
    const store = getOrCreateMessageStore(this.deps.storeId);
    const threads = new Set<string>();
    if (this.deps.threadRootId) threads.add(this.deps.threadRootId);
    for (const message of Object.values(store)) if (message.isEphemeral && message.threadRootId) threads.add(message.threadRootId);
    for (const thread of threads) keys.push(ephemeralIdsKey(this.deps.storeId, thread));
    return keys;
  }

  // ---- events

  handleEvent = (data: ChatEvent): void => {
    const event = data as Data;
    if ((HISTORY_EVENTS.has(event.event) || STREAM_EVENTS.has(event.event)) && (!this.ready || this.refetching)) {
      this.enqueue(event);
      return;
    }
    this.route(event);
  };

  private enqueue(event: Data): void {
    const trigger = str(event.triggeringMessageId);
    if (event.event === E.AiChunkBroadcast && trigger && event.content) {
      const incoming = event.agentSession as AgentSession | undefined;
      const sameTrigger = this.queue.filter((q) => q.triggeringMessageId === trigger);
      const blocking = sameTrigger.some((q) => q.agentSession && (!incoming || compareAgentSessions(incoming, q.agentSession as AgentSession) < 0));
      if (blocking) return;
      this.queue = this.queue.filter((q) => !(q.event === E.AiChunkBroadcast && q.triggeringMessageId === trigger));
    }
    this.queue.push(event);
  }

  private route(event: Data): void {
    const trigger = str(event.triggeringMessageId);
    if (trigger && !this.passesSessionGate(trigger, event)) return;
    switch (event.event) {
      case E.NewMessage:
        return onNewMessage(this.scope, event as unknown as Message);
      case E.MessageAccepted:
        return onAccepted(this.scope, event);
      case E.StatusUpdate:
        return onStatus(this.scope, event);
      case E.AiChunkBroadcast:
        return onChunk(this.scope, event);
      case E.AiComplete:
        return onComplete(this.scope, event);
      case E.AiCancelled:
        return onCancelled(this.scope, event);
      case E.Error:
        return onError(this.scope, event);
      case E.TypingStarted:
        return recordTypingStarted(event, this.deps.currentUser()?.id);
      case E.TypingStopped:
        return recordTypingStopped(str(event.userId));
      case E.RedirectToChannel:
        return redirect(this.scope, event.channelId);
      case E.ReactionUpdate:
        return applyMessageReactions(this.deps.storeId, String(event.messageId), event.reactions as Message['reactions'], event.timestamp as string);
      case E.MessageEdited:
        return updateMessage(this.deps.storeId, String(event.messageId), { content: event.content as ContentItem[], editedAt: event.editedAt as string });
      case E.MessageDeleted:
        return deleteMessage(this.ctx, String(event.messageId));
      case E.ReplyMetadataUpdate:
        return applyReplyMetadata(this.ctx, event);
      case E.ReplyRootMessageWorkSessionUpdated:
        if (this.deps.roomId && event.channelId !== this.deps.roomId) return;
        return applyReplyRootWorkSessionUpdate(this.deps.storeId, String(event.threadRootId), {
          replyRootMessageWorkSession: event.replyRootMessageWorkSession as Message['replyRootMessageWorkSession'],
          replyRootMessageWorkSessionRevision: event.revision as number,
        });
      case E.ToolUse:
      case E.ToolResult:
      case E.Pong:
      case E.Connected:
      case E.Updates:
        return;
      default:
        console.warn('Unhandled WebSocket event:', event);
    }
  }

  private passesSessionGate(trigger: string, event: Data): boolean {
    const session = event.agentSession;
    const newest = this.sessions.get(trigger);
    if (session !== undefined && session !== null) {
      if (!isValidAgentSession(session)) return false;
      if (newest && compareAgentSessions(session, newest) < 0) return false;
      // A new run (first seen, or a later generation) starts the trigger afresh; later output of one run does not
      // lift a cancellation.
      if (!newest || (session.generation as number) > (newest.generation as number) || session.sessionId !== newest.sessionId) {
        this.coalescer.reset(trigger);
        this.phases.delete(trigger);
        this.cancelled.delete(trigger);
      }
      this.sessions.set(trigger, session);
      if (event.event === E.AiChunkBroadcast) this.phases.delete(trigger);
      return true;
    }
    return !(STREAM_EVENTS.has(event.event) && newest);
  }

  // ---- answers in progress

  private setActive(trigger: string, on: boolean): void {
    const had = this.active.has(trigger);
    if (on === had) return;
    if (on) this.active.add(trigger);
    else this.active.delete(trigger);
    this.changed();
  }

  // ---- errors

  /** Before a regenerate: the trigger's errors may show again. */
  forgetErrors(trigger: string): void {
    this.errorKeys.deleteWhere((key) => key.startsWith(`${trigger}|`));
  }

  // ---- local messages

  /** The user's message shown at once, until the stored copy arrives. */
  addOptimistic(request: SendRequest): void {
    addOptimistic(this.ctx, request);
  }

  /** Test and debugging view of the phase of a trigger. */
  phaseOf(trigger: string): EResponsePhase {
    return this.phases.get(trigger) ?? EResponsePhase.None;
  }
}
