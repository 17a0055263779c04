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

export interface DraftAttachmentAvailability {
  /** The state of each restored attachment (by path). */
  statuses: ReadonlyMap<string, AttachmentAvailability>;
  /** Sending waits: some restored attachment is not known to be there. */
  blocked: boolean;
  checking: boolean;
  /** Some check failed or found an attachment gone: the user may retry. */
  failed: boolean;
  retry(): void;
  markAvailable(paths: string[]): void;
}

/**
 * The availability of a draft's restored attachments; sending is blocked while any is not "available". Each
 * attachment is checked once (a retry checks again those not found); files uploaded in this session are marked
 * available at once with `markAvailable`.
 */
export function useDraftAttachmentAvailability(
  roomId: string | null | undefined,
  restored: readonly DraftAttachment[],
  port: RoomFilesPort | null,
): DraftAttachmentAvailability {
  const [state, setState] = useState<{ roomId: string | null | undefined; statuses: ReadonlyMap<string, AttachmentAvailability> }>({ roomId, statuses: new Map() });
  const statuses = state.roomId === roomId ? state.statuses : EMPTY;
  const [round, setRound] = useState(0);
  const checkedRound = useRef(0);
  const uploadedHere = useRef(new Set<string>());
  const key = useMemo(() => restored.map((a) => `${a.type}:${a.path}`).sort().join('|'), [restored]);
  const latest = useRef({ restored, statuses });
  useEffect(() => {
    latest.current = { restored, statuses };
  });

  useEffect(() => {
    const retrying = checkedRound.current !== round;
    checkedRound.current = round;
    const known = latest.current.statuses;
    const toCheck = latest.current.restored.filter((a) => {
      if (uploadedHere.current.has(a.path)) return false;
      const status = known.get(a.path);
      return status === undefined || status === 'checking' || (retrying && status !== 'available');
    });
    if (!roomId || !port || toCheck.length === 0) return;
    const abort = new AbortController();
    // An answer never overrides a file uploaded here meanwhile.
    const update = (entries: Iterable<readonly [string, AttachmentAvailability]>) =>
      setState((previous) => ({
        roomId,
        statuses: new Map([...(previous.roomId === roomId ? previous.statuses : EMPTY), ...[...entries].filter(([path]) => !uploadedHere.current.has(path))]),
      }));
    queueMicrotask(() => {
      if (!abort.signal.aborted) update(toCheck.map((a) => [a.path, 'checking'] as const));
    });
    void checkDraftAttachments(roomId, toCheck, port, abort.signal).then((found) => {
      if (!abort.signal.aborted) update(found);
    });
    return () => abort.abort();
  }, [roomId, port, key, round]);

  const markAvailable = useCallback(
    (paths: string[]) => {
      for (const p of paths) uploadedHere.current.add(p);
      setState((previous) => ({ roomId, statuses: new Map([...(previous.roomId === roomId ? previous.statuses : EMPTY), ...paths.map((p) => [p, 'available'] as const)]) }));
    },
    [roomId],
  );
  const retry = useCallback(() => setRound((n) => n + 1), []);
  const ofRestored = (wanted: (status: AttachmentAvailability | undefined) => boolean) => restored.some((a) => wanted(statuses.get(a.path)));
  return {
    statuses,
    blocked: !!port && !!roomId && ofRestored((s) => s !== 'available'),
    checking: !!port && !!roomId && ofRestored((s) => s === 'checking' || s === undefined),
    failed: ofRestored((s) => s === 'error' || s === 'unavailable'),
    retry,
    markAvailable,
  };
}

const EMPTY: ReadonlyMap<string, AttachmentAvailability> = new Map();
