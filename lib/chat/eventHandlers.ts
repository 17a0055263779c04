import { EErrorCode } from '@/lib/realtime';
import {
  EMessageCategory,
  EMessageRole,
  addLocalMessageId,
  errorMessageId,
  generateErrorMessage,
  setMessage,
  type Message,
} from '@/lib/messages';

import type { ChunkCoalescer } from './chunkCoalescer';
import { EResponsePhase, acceptedChannelId, type TimedMarks } from './controllerState';
import { errorToast } from './chatErrors';
import type { ChatEvent } from './events';
import { addAiMessage, addUserMessage, putSlot, removeLocal, removeSlot, responseScopeOf, type WriteContext } from './conversationWrites';

// What each chat event does to one conversation. The controller owns the state these read and change, keeps the
// replay queue and the agent-session gate, and calls in here once an event may be applied.

export interface ChatToast {
  type: 'error' | 'warning' | 'success';
  title: string;
  message: string;
  action?: { label: string; onPress: () => void };
}

export type Translate = (key: string, english: string) => string;

export interface ChatControllerDeps extends Omit<WriteContext, 'now'> {
  streamKey: string;
  /** The conversation's room, for a room's stream. */
  roomId?: string;
  toast(toast: ChatToast): void;
  t: Translate;
  redirectToChannel(channelId: string): void;
  redirectToDms(): void;
  openTasks(): void;
  invalidateArtifacts(): void;
  refreshShareHeads?(message: Message): void;
  now?: () => number;
}

export type ChatEventData = ChatEvent & Record<string, unknown>;

/** The controller's state as the handlers see it. */
export interface HandlerScope {
  readonly deps: ChatControllerDeps;
  readonly ctx: WriteContext;
  readonly now: () => number;
  readonly phases: Map<string, EResponsePhase>;
  readonly coalescer: ChunkCoalescer<ChatEventData>;
  readonly cancelled: TimedMarks;
  readonly accepted: TimedMarks;
  readonly errorKeys: TimedMarks;
  setActive(trigger: string, on: boolean): void;
}

export const str = (value: unknown): string | undefined => (typeof value === 'string' && value !== '' ? value : undefined);

// ---- stored messages

export function onNewMessage(scope: HandlerScope, message: Message): void {
  const { ctx, deps, coalescer } = scope;
  if (message.content?.some((item) => typeof item?.attachmentId === 'string' && item.attachmentId !== '')) deps.invalidateArtifacts();
  if (message.scheduledBy) {
    addAiMessage(ctx, { ...message, role: EMessageRole.Assistant });
    return;
  }
  if (message.role === EMessageRole.Assistant) {
    const trigger = str(message.triggeringMessageId);
    const responseScope = responseScopeOf(message);
    if (!trigger || !responseScope) {
      console.warn('Assistant message is missing response identifiers:', message);
      return;
    }
    coalescer.flush(trigger);
    coalescer.forgetFlushTime(trigger);
    removeSlot(ctx, trigger);
    removeLocal(ctx, errorMessageId(str(message.originalMessageId) ?? trigger));
    scope.setActive(trigger, false);
    deps.refreshShareHeads?.(message);
    addAiMessage(ctx, message);
    return;
  }
  const original = str(message.originalMessageId);
  if (original) {
    removeLocal(ctx, original);
    removeLocal(ctx, errorMessageId(original));
  }
  addUserMessage(ctx, message);
}

// ---- redirects

export function redirect(scope: HandlerScope, channelId: unknown): void {
  const id = acceptedChannelId(channelId);
  if (!id) {
    console.warn('Ignoring a redirect to a channel id that is not a UUID:', channelId);
    return;
  }
  scope.deps.redirectToChannel(id);
}

export function onAccepted(scope: HandlerScope, event: ChatEventData): void {
  const original = str(event.originalMessageId);
  if (original) {
    if (scope.accepted.has(original)) return;
    scope.accepted.add(original);
  }
  const target = event.redirectToChannel as { channelId?: unknown } | undefined;
  if (target && target.channelId !== undefined) redirect(scope, target.channelId);
}

// ---- answers in progress

export function onStatus(scope: HandlerScope, event: ChatEventData): void {
  const trigger = str(event.triggeringMessageId);
  if (!trigger || scope.cancelled.has(trigger)) return;
  const phase = scope.phases.get(trigger) ?? EResponsePhase.None;
  const thread = str(event.threadRootId) ?? null;
  const status = event.status;
  if (status === 'pending' || status === 'thinking') {
    const next = status === 'pending' ? EResponsePhase.StatusUpdate_Pending : EResponsePhase.StatusUpdate_Thinking;
    if (phase > next) return;
    removeLocal(scope.ctx, errorMessageId(str(event.originalMessageId) ?? trigger));
    putSlot(scope.ctx, trigger, thread, status === 'pending' ? EMessageCategory.PendingStatus : EMessageCategory.Status);
    scope.phases.set(trigger, next);
    scope.setActive(trigger, true);
  } else if (status === 'idle') {
    scope.coalescer.drop(trigger);
    removeSlot(scope.ctx, trigger);
    scope.setActive(trigger, false);
    scope.phases.set(trigger, EResponsePhase.MessageContent_Complete);
  }
}

export function onChunk(scope: HandlerScope, event: ChatEventData): void {
  const trigger = str(event.triggeringMessageId);
  if (!trigger) return;
  if (!event.content && !Array.isArray(event.messagesUntilNow)) return;
  scope.coalescer.push(trigger, event);
}

/** A chunk whose turn came (at once, or from the 50 ms timer); false when it no longer applies. */
export function applyChunk(scope: HandlerScope, trigger: string, chunk: ChatEventData): boolean {
  if (scope.cancelled.has(trigger)) return false;
  if ((scope.phases.get(trigger) ?? EResponsePhase.None) > EResponsePhase.MessageContent_Chunk) return false;
  putSlot(scope.ctx, trigger, str(chunk.threadRootId) ?? null, EMessageCategory.Response, chunk);
  scope.phases.set(trigger, EResponsePhase.MessageContent_Chunk);
  scope.setActive(trigger, true);
  return true;
}

export function onComplete(scope: HandlerScope, event: ChatEventData): void {
  const trigger = str(event.triggeringMessageId);
  if (!trigger) return;
  scope.coalescer.flush(trigger);
  scope.coalescer.forgetFlushTime(trigger);
  if (scope.cancelled.has(trigger)) return;
  if (!event.fullResponse) removeSlot(scope.ctx, trigger);
  scope.phases.set(trigger, EResponsePhase.MessageContent_Complete);
  scope.setActive(trigger, false);
}

export function onCancelled(scope: HandlerScope, event: ChatEventData): void {
  const trigger = str(event.triggeringMessageId);
  if (!trigger) return;
  scope.coalescer.drop(trigger);
  scope.cancelled.add(trigger);
  removeSlot(scope.ctx, trigger);
  scope.phases.delete(trigger);
  scope.setActive(trigger, false);
}

// ---- errors

export function onError(scope: HandlerScope, event: ChatEventData): void {
  const { deps } = scope;
  const text = typeof event.error === 'string' ? event.error : '';
  const code = typeof event.code === 'string' ? event.code : '';
  const { t } = deps;
  // The messages module turns an expired queued send of a room into its error line.
  if (code === EErrorCode.SendRequestExpired && deps.streamKey.startsWith('channel:')) return;
  if (event.redirect === 'dms') {
    deps.redirectToDms();
    deps.toast({ type: 'error', title: t('chats:failedToSendMessage', 'Failed to send message'), message: text });
    return;
  }
  const original = str(event.originalMessageId);
  const trigger = str(event.triggeringMessageId);
  const thread = str(event.threadRootId) ?? null;
  const note = generateErrorMessage({ originalMessageId: original ?? 'unknown', message: text, threadRootId: thread, now: new Date(scope.now()) });
  const line = { ...note, id: errorMessageId(original), triggeringMessageId: trigger ?? original ?? '' } as unknown as Message;
  setMessage(deps.storeId, line);
  if (deps.repliesOn() && thread) {
    addLocalMessageId(deps.storeId, thread, line.id);
    if (trigger === thread) addLocalMessageId(deps.storeId, null, line.id);
  } else {
    addLocalMessageId(deps.storeId, null, line.id);
  }
  if (trigger) scope.setActive(trigger, false);

  const key = [trigger ?? original ?? '', code, text].join('|');
  if (scope.errorKeys.has(key)) return;
  scope.errorKeys.add(key);
  deps.toast(errorToast(code, text, t, () => deps.openTasks()));
}
