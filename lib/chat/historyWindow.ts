import { hashKey, type QueryClient } from '@tanstack/react-query';

import {
  compareMessageIds,
  getMessage,
  insertToSorted2dList,
  removeMessages,
  type MessageIdPage,
  type MessageIdPages,
  type MessagePageParam,
} from '@/lib/messages';

import { listKey, rawPageKey, type HistoryView } from './history';

// A conversation view holds a window of its history, not all of it: past this many pages, the pages at the end away
// from the reader are dropped a moment after a page arrives, and what only they held leaves the store and the saved
// raw pages. Reading a long history then costs what one window costs, however far back the reader goes. The drop
// is its own change, after the list has put the new page in place: one change that adds rows above and takes rows
// away below leaves the list's height as it was, and the list would not move the reader down past the new rows.
export const HISTORY_WINDOW_PAGES = 10;
export const WINDOW_TRIM_DELAY_MS = 500;

/** Pages past the window at the end away from the reader, dropped; the edge left open gets its cursor that way. */
export function trimWindow<T extends MessageIdPages>(data: T, readerAt: 'older' | 'newer', maxPages = HISTORY_WINDOW_PAGES): T {
  const { pages, pageParams } = data;
  if (!Array.isArray(pages) || pages.length <= maxPages) return data;
  if (readerAt === 'older') {
    const kept = pages.slice(0, maxPages);
    const last = lastIdOf(kept);
    const edge = kept[kept.length - 1];
    if (last && !edge.nextAfterMessageId) kept[kept.length - 1] = { ...edge, nextAfterMessageId: last };
    return { ...data, pages: kept, pageParams: pageParams.slice(0, maxPages) };
  }
  const kept = pages.slice(pages.length - maxPages);
  const first = kept.find((page) => page.messageIds.length > 0)?.messageIds[0];
  if (first && !kept[0].nextBeforeMessageId) kept[0] = { ...kept[0], nextBeforeMessageId: first };
  return { ...data, pages: kept, pageParams: pageParams.slice(pageParams.length - maxPages) };
}

function lastIdOf(pages: readonly MessageIdPage[]): string | undefined {
  for (let i = pages.length - 1; i >= 0; i -= 1) {
    const ids = pages[i].messageIds;
    if (ids.length > 0) return ids[ids.length - 1];
  }
  return undefined;
}

/**
 * A realtime message past the newer edge of a window that does not reach the newest: it is not listed (the next
 * newer page brings it, in its place), since listing it would hide everything between.
 */
export function isPastNewerEdge(data: MessageIdPages | undefined | null, id: string): boolean {
  const pages = data?.pages;
  if (!pages?.length || !pages[pages.length - 1].nextAfterMessageId) return false;
  const last = lastIdOf(pages);
  return last !== undefined && compareMessageIds(id, last) > 0;
}

// Lists (by key hash) whose window is being replaced by the newest page: a message that arrives meanwhile is listed
// in the old window, and carried over to the new one.
const jumping = new Set<string>();

export function isJumpingToNewest(listKeyHash: string): boolean {
  return jumping.has(listKeyHash);
}

/** Runs `jump` with the list marked as jumping to its newest page. */
export async function whileJumpingToNewest<T>(listKeyHash: string, jump: () => Promise<T>): Promise<T> {
  jumping.add(listKeyHash);
  try {
    return await jump();
  } finally {
    jumping.delete(listKeyHash);
  }
}

/** The newest page in place of the window, with the messages the window gained past that page meanwhile. */
export function newestWindow(old: MessageIdPages | undefined | null, page: MessageIdPage, param: MessagePageParam): MessageIdPages {
  let data: MessageIdPages = { pages: [page], pageParams: [param] };
  const last = page.messageIds[page.messageIds.length - 1];
  for (const p of old?.pages ?? []) {
    for (const id of p.messageIds) if (last === undefined || compareMessageIds(id, last) > 0) data = insertToSorted2dList(data, id).data;
  }
  return data;
}

const paramKey = (param: MessagePageParam | undefined) => `${param?.direction ?? ''}\u0000${param?.anchorMessageId ?? ''}`;

/** The page parameters no longer among the pages, and the ids that only those pages held. */
export function leftWindow(before: MessageIdPages | undefined | null, after: MessageIdPages | undefined | null): { params: MessagePageParam[]; ids: string[] } {
  if (!before?.pages?.length || !Array.isArray(before.pageParams)) return { params: [], ids: [] };
  const present = new Set((after?.pageParams ?? []).map(paramKey));
  const listed = new Set(after?.pages?.flatMap((page) => page.messageIds) ?? []);
  const params: MessagePageParam[] = [];
  const ids: string[] = [];
  before.pageParams.forEach((param, i) => {
    const key = paramKey(param);
    if (present.has(key)) return;
    present.add(key);
    params.push(param);
    for (const id of before.pages[i]?.messageIds ?? []) if (!listed.has(id)) ids.push(id);
  });
  return { params, ids };
}

const isPages = (data: unknown): data is MessageIdPages =>
  !!data && Array.isArray((data as MessageIdPages).pages) && (data as MessageIdPages).pages.every((page) => Array.isArray(page?.messageIds));

// What the store must keep for others: every id another list of this store shows, the roots of its threads, and
// the messages the window's own messages point at (an answer's trigger, a reply's root).
function heldIds(queryClient: QueryClient, view: HistoryView, data: MessageIdPages | undefined): Set<string> {
  const held = new Set<string>();
  if (view.threadRootId) held.add(view.threadRootId);
  const own = hashKey(listKey(view));
  // Any list, a screen's own history among them (its key need not be under the messages keys).
  for (const query of queryClient.getQueryCache().getAll()) {
    const key = query.queryKey;
    if (key[0] === 'messages' && key[1] === 'messages' && key[2] === view.storeId && typeof key[3] === 'string' && key[3] !== 'root') held.add(key[3]);
    const listed = query.state.data;
    if (isPages(listed) && query.queryHash !== own) for (const page of listed.pages) for (const id of page.messageIds) held.add(id);
  }
  for (const page of data?.pages ?? []) {
    for (const id of page.messageIds) {
      const message = getMessage(view.storeId, id);
      if (message?.triggeringMessageId) held.add(message.triggeringMessageId);
      if (message?.threadRootId) held.add(message.threadRootId);
    }
  }
  return held;
}

/** Lets go of what the pages that left the window held: their saved raw pages and, unless held, their messages. */
export function releaseLeftPages(queryClient: QueryClient, view: HistoryView, before: MessageIdPages | undefined, after: MessageIdPages | undefined): void {
  const gone = leftWindow(before, after);
  if (gone.params.length === 0) return;
  for (const param of gone.params) queryClient.removeQueries({ queryKey: rawPageKey(view, param), exact: true });
  if (gone.ids.length === 0) return;
  const held = heldIds(queryClient, view, after);
  removeMessages(
    view.storeId,
    gone.ids.filter((id) => !held.has(id) && getMessage(view.storeId, id)?.isEphemeral !== true),
  );
}
