import { DRAFTS, DraftsStore, getUserKey, subscribeUserItem, type Store } from '@/lib/storage';

import { hasVisibleContent, normalizeDraftRecord, type DraftRecord } from './records';

// The drafts map in local storage ("<userId>:drafts"), one record per scope, with the listeners that hear about a
// scope's changes (the sync controller) and about a clear (the open composer).

type DraftsMap = Record<string, unknown>;
type Backing = Pick<Store<DraftsMap>, 'getItem' | 'setItem'>;

let backing: Backing = DraftsStore;
const changeListeners = new Map<string, Set<() => void>>();
const clearListeners = new Map<string, Set<(record: DraftRecord) => void>>();

/** Test seam: another backing store. */
export function setDraftsBackingForTests(next: Backing | null): void {
  backing = next ?? DraftsStore;
  lastSeen = undefined;
}

function readMap(): DraftsMap {
  const value = backing.getItem();
  return value && typeof value === 'object' ? value : {};
}

export function readDraft(scope: string): DraftRecord | null {
  const raw = readMap()[scope];
  return raw === undefined ? null : normalizeDraftRecord(raw);
}

export function readAllDrafts(): Record<string, DraftRecord> {
  const out: Record<string, DraftRecord> = {};
  for (const [scope, raw] of Object.entries(readMap())) out[scope] = normalizeDraftRecord(raw);
  return out;
}

/** Replaces the scope's record (null removes it) and tells the scope's change listeners. */
export function writeDraft(scope: string, record: DraftRecord | null): void {
  const map = { ...readMap() };
  if (record === null) delete map[scope];
  else map[scope] = record;
  // Seen before the write: the store tells its listeners at once, and this tab's own clear is not another tab's.
  lastSeen = snapshotVisible(map);
  backing.setItem(map);
  emitChange(scope);
}

export function onDraftChanged(scope: string, listener: () => void): () => void {
  let set = changeListeners.get(scope);
  if (!set) changeListeners.set(scope, (set = new Set()));
  set.add(listener);
  return () => set.delete(listener);
}

function emitChange(scope: string): void {
  for (const listener of [...(changeListeners.get(scope) ?? [])]) listener();
}

/** The composer of `scope` hears when its draft is emptied elsewhere (another tab, a send's settlement). */
export function onDraftCleared(scope: string, listener: (record: DraftRecord) => void): () => void {
  let set = clearListeners.get(scope);
  if (!set) clearListeners.set(scope, (set = new Set()));
  set.add(listener);
  ensureCrossTabWatch();
  return () => set.delete(listener);
}

export function notifyDraftCleared(scope: string, record: DraftRecord): void {
  for (const listener of [...(clearListeners.get(scope) ?? [])]) listener(record);
}

// ---- another tab's clear: the storage event carries the new map; the old one is what this tab saw last.

let lastSeen: Set<string> | undefined;
let watching: { userKey: string; stop: () => void } | undefined;

function snapshotVisible(map: DraftsMap): Set<string> {
  const scopes = new Set<string>();
  for (const [scope, raw] of Object.entries(map)) if (hasVisibleContent(normalizeDraftRecord(raw))) scopes.add(scope);
  return scopes;
}

function currentUserKey(): string | undefined {
  try {
    return getUserKey(DRAFTS);
  } catch {
    return undefined;
  }
}

function ensureCrossTabWatch(): void {
  const userKey = currentUserKey();
  if (!userKey || watching?.userKey === userKey) return;
  watching?.stop();
  lastSeen = snapshotVisible(readMap());
  const stop = subscribeUserItem<DraftsMap>(DRAFTS, (value) => {
    const map = value && typeof value === 'object' ? value : {};
    const before = lastSeen ?? new Set<string>();
    const now = snapshotVisible(map);
    lastSeen = now;
    for (const scope of before) {
      if (now.has(scope)) continue;
      const current = readDraft(scope);
      if (hasVisibleContent(current)) continue;
      notifyDraftCleared(scope, current ?? normalizeDraftRecord({}));
      emitChange(scope);
    }
  });
  watching = { userKey, stop };
}

/** Forgets the cross-tab watch (a new user signed in; tests). */
export function resetDraftWatch(): void {
  watching?.stop();
  watching = undefined;
  lastSeen = undefined;
}
