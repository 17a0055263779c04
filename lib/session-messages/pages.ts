import { compareSessionMessages, isNewerSessionMessage, isReceived, isSortedSessionMessages, sortSessionMessages } from './order';
import type { SessionHistoryPage, SessionMessage } from './types';

// The pages of a session's history: what they show merged, and how newer copies from the stream go into them.

export interface MergedSessionHistory {
  messages: SessionMessage[];
  queuedMessages: SessionMessage[];
  triggerMessage: SessionMessage | null;
  workspaceId: string | null;
  title: string | null;
}

const byId = (a: SessionMessage, b: SessionMessage) => (a.id < b.id ? -1 : a.id > b.id ? 1 : 0);

/** One copy per id (a later page's copy wins on an equal or higher revision), in order. */
export function mergeSessionHistoryPages(pages: readonly SessionHistoryPage[]): MergedSessionHistory {
  const copies = new Map<string, SessionMessage>();
  const order: string[] = [];
  let trigger: SessionMessage | null = null;
  let title: string | null = null;
  let workspaceId: string | null = null;
  for (const page of pages) {
    for (const message of page.conversation.messages) {
      const held = copies.get(message.id);
      if (!held) order.push(message.id);
      if (!held || message.revision >= held.revision) copies.set(message.id, message);
    }
    const candidate = page.conversation.triggerMessage;
    if (candidate && (!trigger || candidate.revision > trigger.revision)) trigger = candidate;
    title = page.conversation.title ?? title;
    workspaceId = page.conversation.workspaceId ?? workspaceId;
  }
  let messages = order.map((id) => copies.get(id) as SessionMessage);
  if (!isSortedSessionMessages(messages)) messages = sortSessionMessages(messages);
  const last = pages[pages.length - 1];
  const queuedMessages = last && !last.nextAfterMessageId ? last.conversation.queuedMessages : [];
  return { messages, queuedMessages, triggerMessage: trigger, workspaceId, title };
}

/** The newest copy per id, and per source message the copy of the highest revision. */
function newestCopies(incoming: readonly SessionMessage[]): SessionMessage[] {
  const copies = new Map<string, SessionMessage>();
  for (const message of incoming) {
    const held = copies.get(message.id);
    // A copy that moved between queued and received replaces the other whatever its revision says.
    if (!held || isNewerSessionMessage(message, held) || (isReceived(message) && !isReceived(held) && message.revision >= held.revision)) copies.set(message.id, message);
  }
  const bySource = new Map<string, SessionMessage>();
  const result: SessionMessage[] = [];
  for (const message of copies.values()) {
    const source = message.sourceMessageId;
    if (!source) {
      result.push(message);
      continue;
    }
    const held = bySource.get(source);
    if (!held || message.revision > held.revision) bySource.set(source, message);
  }
  return [...result, ...bySource.values()];
}

function insertSorted(list: SessionMessage[], message: SessionMessage): SessionMessage[] {
  const at = list.findIndex((m) => compareSessionMessages(message, m) < 0);
  return at < 0 ? [...list, message] : [...list.slice(0, at), message, ...list.slice(at)];
}

/**
 * Writes newer copies into the pages: in place where a page holds the message, else into the page its time falls
 * in, never past the loaded edge while more pages lie beyond it; the newest page's queue follows along.
 */
export function upsertSessionHistoryMessages(pages: readonly SessionHistoryPage[], incoming: readonly SessionMessage[]): SessionHistoryPage[] {
  if (!pages.length || !incoming.length) return pages as SessionHistoryPage[];
  const copies = newestCopies(incoming);
  const received = copies.filter(isReceived);
  const queued = copies.filter((m) => !isReceived(m));
  const receivedById = new Map(received.map((m) => [m.id, m]));
  const placed = new Set<string>();
  let changed = false;

  let next = pages.map((page) => {
    const conversation = page.conversation;
    let trigger = conversation.triggerMessage ?? null;
    if (trigger) {
      const replacement = copies.find((m) => m.sourceMessageId && m.sourceMessageId === trigger?.sourceMessageId) ?? copies.find((m) => m.id === trigger?.id);
      if (replacement && (isNewerSessionMessage(replacement, trigger) || (replacement.id !== trigger.id && replacement.revision === trigger.revision))) trigger = replacement;
    }
    let pageChanged = trigger !== (conversation.triggerMessage ?? null);
    const messages = conversation.messages.map((m) => {
      const copy = receivedById.get(m.id);
      if (!copy) return m;
      placed.add(m.id);
      if (!isNewerSessionMessage(copy, m)) return m;
      pageChanged = true;
      return copy;
    });
    if (!pageChanged) return page;
    changed = true;
    return { ...page, conversation: { ...conversation, messages: isSortedSessionMessages(messages) ? messages : sortSessionMessages(messages), triggerMessage: trigger } };
  });

  const first = next[0];
  const last = next[next.length - 1];
  const firstMessage = first.conversation.messages[0];
  const lastMessages = last.conversation.messages;
  const lastMessage = lastMessages[lastMessages.length - 1];
  for (const message of sortSessionMessages(received)) {
    if (placed.has(message.id)) continue;
    if (first.nextBeforeMessageId && firstMessage && compareSessionMessages(message, firstMessage) < 0) continue;
    if (last.nextAfterMessageId && lastMessage && compareSessionMessages(message, lastMessage) > 0) continue;
    let index = next.findIndex((page) => {
      const list = page.conversation.messages;
      const end = list[list.length - 1];
      return end !== undefined && compareSessionMessages(end, message) >= 0;
    });
    if (index < 0) index = next.length - 1;
    const page = next[index];
    next = [...next.slice(0, index), { ...page, conversation: { ...page.conversation, messages: insertSorted(page.conversation.messages, message) } }, ...next.slice(index + 1)];
    changed = true;
  }

  const newest = next[next.length - 1];
  if (!newest.nextAfterMessageId) {
    const held = newest.conversation.queuedMessages;
    const receivedIds = new Set(received.map((m) => m.id));
    for (const page of next) for (const m of page.conversation.messages) receivedIds.add(m.id);
    let queue = held.filter((m) => !receivedIds.has(m.id));
    for (const message of queued) {
      if (receivedIds.has(message.id)) continue;
      const at = queue.findIndex((m) => m.id === message.id);
      if (at < 0) queue = [...queue, message];
      else if (isNewerSessionMessage(message, queue[at])) queue = queue.map((m, i) => (i === at ? message : m));
    }
    queue = [...queue].sort(byId);
    const same = queue.length === held.length && queue.every((m, i) => m === held[i]);
    if (!same) {
      changed = true;
      next = [...next.slice(0, -1), { ...newest, conversation: { ...newest.conversation, queuedMessages: queue } }];
    }
  }
  return changed ? next : (pages as SessionHistoryPage[]);
}
