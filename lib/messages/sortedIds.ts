import { compareMessageIds } from './ids';

// Sorted id lists: one level (a thread's local and streaming ids) and two levels (the pages of a message history).
// Ids are in ascending text order; every insert and removal finds its place by binary search.

export type PageDirection = 'before' | 'after' | 'around';

export interface MessagePageParam {
  direction: PageDirection;
  anchorMessageId?: string;
}

export interface MessageIdPage {
  messageIds: string[];
  nextBeforeMessageId?: string | null;
  nextAfterMessageId?: string | null;
}

export interface MessageIdPages {
  pages: MessageIdPage[];
  pageParams: MessagePageParam[];
}

/** First index whose id is not less than `id`. */
function lowerBound(ids: readonly string[], id: string): number {
  let lo = 0;
  let hi = ids.length;
  while (lo < hi) {
    const mid = (lo + hi) >>> 1;
    if (compareMessageIds(ids[mid], id) < 0) lo = mid + 1;
    else hi = mid;
  }
  return lo;
}

export function insertToSorted1dList(ids: readonly string[], id: string): string[] {
  const at = lowerBound(ids, id);
  if (at < ids.length && compareMessageIds(ids[at], id) === 0) return ids as string[];
  const next = ids.slice();
  next.splice(at, 0, id);
  return next;
}

export function removeFromSorted1dList(ids: readonly string[], id: string): string[] {
  const at = lowerBound(ids, id);
  if (at >= ids.length || compareMessageIds(ids[at], id) !== 0) return ids as string[];
  const next = ids.slice();
  next.splice(at, 1);
  return next;
}

// The last id of page `index`, or of the nearest non-empty page before it.
function lastIdAtOrBefore(pages: readonly MessageIdPage[], index: number): string | undefined {
  for (let i = index; i >= 0; i -= 1) {
    const ids = pages[i].messageIds;
    if (ids.length > 0) return ids[ids.length - 1];
  }
  return undefined;
}

/** The first page whose last id is not less than `id`; the last page when none is. */
function pageFor(pages: readonly MessageIdPage[], id: string): number {
  let lo = 0;
  let hi = pages.length;
  while (lo < hi) {
    const mid = (lo + hi) >>> 1;
    const last = lastIdAtOrBefore(pages, mid);
    if (last === undefined || compareMessageIds(last, id) < 0) lo = mid + 1;
    else hi = mid;
  }
  return Math.min(lo, pages.length - 1);
}

function withCursors(page: MessageIdPage, param: MessagePageParam | undefined): MessageIdPage {
  const ids = page.messageIds;
  if (ids.length === 0) return page;
  const next = { ...page };
  const direction = param?.direction;
  if ((direction === 'before' || direction === 'around') && page.nextBeforeMessageId) next.nextBeforeMessageId = ids[0];
  if ((direction === 'after' || direction === 'around') && page.nextAfterMessageId) next.nextAfterMessageId = ids[ids.length - 1];
  return next;
}

function isPaged(data: MessageIdPages | undefined | null): data is MessageIdPages {
  return !!data && Array.isArray(data.pages) && data.pages.length > 0 && Array.isArray(data.pageParams);
}

export type InsertResult = { data: MessageIdPages; result: 'inserted' | 'duplicate' };

export function insertToSorted2dList(data: MessageIdPages | undefined | null, id: string): InsertResult {
  if (!isPaged(data)) {
    return { data: { pages: [{ messageIds: [id] }], pageParams: [{ direction: 'before' }] }, result: 'inserted' };
  }
  const index = pageFor(data.pages, id);
  const page = data.pages[index];
  const ids = insertToSorted1dList(page.messageIds, id);
  if (ids === page.messageIds) return { data, result: 'duplicate' };
  const pages = data.pages.slice();
  pages[index] = withCursors({ ...page, messageIds: ids }, data.pageParams[index]);
  return { data: { ...data, pages }, result: 'inserted' };
}

export type RemoveResult = { data: MessageIdPages | undefined | null; result: 'removed' | 'not_found' };

export function removeFromSorted2dList(data: MessageIdPages | undefined | null, id: string): RemoveResult {
  if (!isPaged(data)) return { data, result: 'not_found' };
  const index = pageFor(data.pages, id);
  const page = data.pages[index];
  const ids = removeFromSorted1dList(page.messageIds, id);
  if (ids === page.messageIds) return { data, result: 'not_found' };
  const pages = data.pages.slice();
  const pageParams = data.pageParams.slice();
  if (ids.length === 0) {
    pages.splice(index, 1);
    pageParams.splice(index, 1);
  } else {
    pages[index] = withCursors({ ...page, messageIds: ids }, data.pageParams[index]);
  }
  return { data: { ...data, pages, pageParams }, result: 'removed' };
}

/** Drops from each page the ids an earlier page already holds; the same object back when nothing repeats. */
export function dedupePagesKeepingFirst<T extends MessageIdPages>(data: T): T;
export function dedupePagesKeepingFirst<T extends MessageIdPages>(data: T | undefined): T | undefined;
export function dedupePagesKeepingFirst<T extends MessageIdPages>(data: T | undefined): T | undefined {
  if (!data || !Array.isArray(data.pages) || data.pages.length < 2) return data;
  const seen = new Set<string>();
  let changed = false;
  const pages = data.pages.map((page) => {
    let repeats = false;
    for (const id of page.messageIds) {
      if (seen.has(id)) {
        repeats = true;
        break;
      }
    }
    if (!repeats) {
      for (const id of page.messageIds) seen.add(id);
      return page;
    }
    changed = true;
    const messageIds = page.messageIds.filter((id) => !seen.has(id));
    for (const id of messageIds) seen.add(id);
    return { ...page, messageIds };
  });
  return changed ? { ...data, pages } : data;
}

/** Every id of the pages, in page order. */
export function flattenPageIds(data: MessageIdPages | undefined | null): string[] {
  if (!data?.pages) return [];
  return data.pages.flatMap((page) => page.messageIds);
}
