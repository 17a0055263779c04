import { apiFetch } from '@/lib/api';
import { roomFsPath } from '@/lib/composer';

import type { RoomFilesPort } from './availability';

// The two room file-system calls the availability check of restored attachments needs.

const trimPathStart = (path: string) => path.replace(/^\/+/, '');

interface ListedEntry {
  name?: unknown;
  path?: unknown;
}

export const roomFiles: RoomFilesPort = {
  async checkFilesExist(roomId, paths, signal) {
    // Read-only: it may run while writes are refused. The reply is keyed by the paths as sent.
    const reply = await apiFetch<{ files?: Record<string, unknown> }>(roomFsPath(roomId, 'check_files'), {
      method: 'POST',
      body: { paths },
      readOnly: true,
      opaqueResponseKeys: ['files'],
      signal,
    });
    const out: Record<string, boolean> = {};
    for (const path of paths) {
      const value = reply?.files?.[path];
      out[path] = value === true || (typeof value === 'object' && value !== null && (value as { exists?: unknown }).exists === true);
    }
    return out;
  },
  async listFolder(roomId, folder, signal) {
    const reply = await apiFetch<{ files?: ListedEntry[] } | ListedEntry[]>(roomFsPath(roomId, `list_dir/${trimPathStart(folder)}`), { signal });
    const entries = Array.isArray(reply) ? reply : (reply?.files ?? []);
    return entries.map((e) => (typeof e.name === 'string' ? e.name : typeof e.path === 'string' ? (e.path.split('/').pop() ?? '') : '')).filter(Boolean);
  },
};
