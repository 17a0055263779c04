import { useCallback, useEffect, useMemo, useRef, useState } from 'react';

import type { DraftAttachment } from './records';

// Attachments that come back with a stored draft were uploaded some time ago: before they can be sent, files are
// checked with one existence call for all of them and folders by listing their parent (at most 4 listings at a
// time, one per parent).

export type AttachmentAvailability = 'checking' | 'available' | 'unavailable' | 'error';

export interface RoomFilesPort {
  /** Existence of each path (no leading "/"), keyed by path. */
  checkFilesExist(roomId: string, paths: string[], signal?: AbortSignal): Promise<Record<string, boolean>>;
  /** The names of the entries of a folder (no leading "/"; "" is the room's top). */
  listFolder(roomId: string, folder: string, signal?: AbortSignal): Promise<string[]>;
}

export const MAX_PARALLEL_FOLDER_LISTINGS = 4;

const trim = (path: string) => path.replace(/^\/+/, '');
const parentOf = (path: string) => {
  const p = trim(path).replace(/\/+$/, '');
  const slash = p.lastIndexOf('/');
  return { parent: slash < 0 ? '' : p.slice(0, slash), name: slash < 0 ? p : p.slice(slash + 1) };
};

async function inBatches<T>(items: T[], limit: number, run: (item: T) => Promise<void>): Promise<void> {
  let next = 0;
  const worker = async () => {
    while (next < items.length) await run(items[next++]);
  };
  await Promise.all(Array.from({ length: Math.min(limit, items.length) }, worker));
}

export async function checkDraftAttachments(
  roomId: string,
  attachments: readonly DraftAttachment[],
  port: RoomFilesPort,
  signal?: AbortSignal,
): Promise<Map<string, AttachmentAvailability>> {
  const result = new Map<string, AttachmentAvailability>();
  const files = attachments.filter((a) => a.type !== 'folder');
  const folders = attachments.filter((a) => a.type === 'folder');
  const fileCheck = (async () => {
    if (files.length === 0) return;
    try {
      const exists = await port.checkFilesExist(roomId, files.map((a) => trim(a.path)), signal);
      for (const a of files) result.set(a.path, exists[trim(a.path)] ? 'available' : 'unavailable');
    } catch {
      for (const a of files) result.set(a.path, 'error');
    }
  })();
  const byParent = new Map<string, DraftAttachment[]>();
  for (const folder of folders) {
    const { parent } = parentOf(folder.path);
    byParent.set(parent, [...(byParent.get(parent) ?? []), folder]);
  }
  const folderCheck = inBatches([...byParent.entries()], MAX_PARALLEL_FOLDER_LISTINGS, async ([parent, inside]) => {
    try {
      const names = new Set(await port.listFolder(roomId, parent, signal));
      for (const f of inside) result.set(f.path, names.has(parentOf(f.path).name) ? 'available' : 'unavailable');
    } catch {
      for (const f of inside) result.set(f.path, 'error');
    }
  });
  await Promise.all([fileCheck, folderCheck]);
  return result;
}

/**
 * The availability of a draft's restored attachments; sending is blocked while any is not "available". Files
 * uploaded in this session are marked available at once with `markAvailable`.
 */
export function useDraftAttachmentAvailability(roomId: string | null | undefined, restored: readonly DraftAttachment[], port: RoomFilesPort | null) {
  const [statuses, setStatuses] = useState<ReadonlyMap<string, AttachmentAvailability>>(new Map());
  const [round, setRound] = useState(0);
  const uploadedHere = useRef(new Set<string>());
  const key = useMemo(() => restored.map((a) => `${a.type}:${a.path}`).sort().join('|'), [restored]);
  const latest = useRef(restored);
  useEffect(() => {
    latest.current = restored;
  });

  useEffect(() => {
    const toCheck = latest.current.filter((a) => !uploadedHere.current.has(a.path));
    if (!roomId || !port || toCheck.length === 0) return;
    const abort = new AbortController();
    queueMicrotask(() => {
      if (!abort.signal.aborted) setStatuses((previous) => new Map([...previous, ...toCheck.map((a) => [a.path, 'checking'] as const)]));
    });
    void checkDraftAttachments(roomId, toCheck, port, abort.signal).then((found) => {
      if (!abort.signal.aborted) setStatuses((previous) => new Map([...previous, ...found]));
    });
    return () => abort.abort();
  }, [roomId, port, key, round]);

  const markAvailable = useCallback((paths: string[]) => {
    for (const p of paths) uploadedHere.current.add(p);
    setStatuses((previous) => new Map([...previous, ...paths.map((p) => [p, 'available'] as const)]));
  }, []);
  const retry = useCallback(() => setRound((n) => n + 1), []);
  const pending = restored.filter((a) => statuses.get(a.path) !== 'available');
  return {
    statuses,
    blocked: !!port && pending.length > 0,
    checking: restored.some((a) => statuses.get(a.path) === 'checking'),
    failed: restored.some((a) => statuses.get(a.path) === 'error' || statuses.get(a.path) === 'unavailable'),
    retry,
    markAvailable,
  };
}
