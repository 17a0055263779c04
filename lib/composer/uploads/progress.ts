import { useSyncExternalStore } from 'react';

import { t } from '@/lib/i18n';

// The upload progress panel's state: every file of the running batches, sorted by name, and a title. The panel
// closes 5000 ms after the last running batch ends, when any batch succeeded.

export const UPLOAD_PANEL_CLOSE_DELAY_MS = 5000;

export type UploadEntryStatus = 'pending' | 'done' | 'failed';

export interface UploadProgressEntry {
  key: string;
  name: string;
  status: UploadEntryStatus;
  message?: string;
}

export interface UploadProgressSnapshot {
  visible: boolean;
  running: number;
  entries: readonly UploadProgressEntry[];
  title: string;
}

export interface UploadBatchOutcome {
  /** Names of the files that were stored. */
  uploaded: readonly string[];
  failed: readonly { name: string; message?: string }[];
  success: boolean;
}

export interface UploadProgressStore {
  getSnapshot(): UploadProgressSnapshot;
  subscribe(listener: () => void): () => void;
  startBatch(names: readonly string[]): string;
  finishBatch(batchId: string, outcome: UploadBatchOutcome): void;
  close(): void;
}

export function uploadPanelTitle(entries: readonly UploadProgressEntry[], running: number): string {
  if (running > 0) return t('fileSystem:uploadingLengthFiles', 'Uploading {{length}} files', { length: entries.length });
  if (entries.some((e) => e.status === 'failed')) return t('fileSystem:uploadFailed', 'Upload failed');
  return t('fileSystem:uploadCompleted', 'Upload completed');
}

// Browsers refuse setTimeout called as a method of another object ("Illegal invocation"): wrap them.
const PAGE_TIMERS = { set: ((fn: () => void, ms?: number) => setTimeout(fn, ms)) as typeof setTimeout, clear: ((id?: ReturnType<typeof setTimeout>) => clearTimeout(id)) as typeof clearTimeout };

export function createUploadProgressStore(timers: { set: typeof setTimeout; clear: typeof clearTimeout } = PAGE_TIMERS): UploadProgressStore {
  let entries: UploadProgressEntry[] = [];
  const running = new Set<string>();
  let anySucceeded = false;
  let visible = false;
  let closeTimer: ReturnType<typeof setTimeout> | undefined;
  let batches = 0;
  const listeners = new Set<() => void>();
  let snapshot: UploadProgressSnapshot = { visible: false, running: 0, entries: [], title: '' };

  const publish = () => {
    const sorted = [...entries].sort((a, b) => a.name.localeCompare(b.name) || a.key.localeCompare(b.key));
    snapshot = Object.freeze({ visible, running: running.size, entries: Object.freeze(sorted), title: visible ? uploadPanelTitle(sorted, running.size) : '' });
    listeners.forEach((l) => l());
  };
  const cancelClose = () => {
    if (closeTimer !== undefined) timers.clear(closeTimer);
    closeTimer = undefined;
  };

  return {
    getSnapshot: () => snapshot,
    subscribe(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    startBatch(names) {
      cancelClose();
      if (running.size === 0) {
        entries = [];
        anySucceeded = false;
      }
      const batchId = `batch-${++batches}`;
      running.add(batchId);
      names.forEach((name, i) => entries.push({ key: `${batchId}:${i}`, name, status: 'pending' }));
      visible = true;
      publish();
      return batchId;
    },
    finishBatch(batchId, outcome) {
      if (!running.delete(batchId)) return;
      const uploaded = [...outcome.uploaded];
      const failed = [...outcome.failed];
      entries = entries.map((entry) => {
        if (!entry.key.startsWith(`${batchId}:`)) return entry;
        const f = failed.findIndex((x) => x.name === entry.name);
        if (f >= 0) {
          const [hit] = failed.splice(f, 1);
          return { ...entry, status: 'failed', message: hit.message || t('fileSystem:uploadFailed', 'Upload failed') };
        }
        const u = uploaded.indexOf(entry.name);
        if (u >= 0) uploaded.splice(u, 1);
        return { ...entry, status: u >= 0 ? 'done' : 'failed', message: u >= 0 ? undefined : t('fileSystem:uploadFailed', 'Upload failed') };
      });
      if (outcome.success) anySucceeded = true;
      if (running.size === 0 && anySucceeded) {
        cancelClose();
        closeTimer = timers.set(() => {
          closeTimer = undefined;
          visible = false;
          publish();
        }, UPLOAD_PANEL_CLOSE_DELAY_MS);
      }
      publish();
    },
    close() {
      cancelClose();
      visible = false;
      publish();
    },
  };
}

/** The page's one panel. */
export const uploadProgress = createUploadProgressStore();

export function useUploadProgress(store: UploadProgressStore = uploadProgress): UploadProgressSnapshot {
  return useSyncExternalStore(store.subscribe, store.getSnapshot, store.getSnapshot);
}
