import { apiFetch, versionedPath, withQuery } from '@/lib/api';

import type { CustomEmoji } from './search';

// A workspace's own emoji. The list is public (it is read before a room loads); uploads and deletions are not.

const PUBLIC_WORKSPACES_PATH = versionedPath('/api/public/workspaces');
const WORKSPACES_PATH = versionedPath('/api/workspaces');
export const EMOJI_UPLOAD_TIMEOUT_MS = 270000;

const seg = encodeURIComponent;

export interface WorkspaceEmoji extends CustomEmoji {
  version?: string | number;
  createdBy?: string;
  [key: string]: unknown;
}

export async function getWorkspaceEmojis(workspaceId: string, signal?: AbortSignal): Promise<WorkspaceEmoji[]> {
  const reply = await apiFetch<{ emojis?: WorkspaceEmoji[] }>(`${PUBLIC_WORKSPACES_PATH}/${seg(workspaceId)}/emojis`, { signal });
  return Array.isArray(reply?.emojis) ? reply.emojis.filter((e) => typeof e?.name === 'string' && typeof e?.url === 'string') : [];
}

export function uploadWorkspaceEmoji(workspaceId: string, name: string, image: File): Promise<WorkspaceEmoji> {
  const form = new FormData();
  form.append('name', name);
  form.append('image', image, image.name);
  return apiFetch<WorkspaceEmoji>(`${WORKSPACES_PATH}/${seg(workspaceId)}/emojis`, { method: 'POST', body: form, timeout: EMOJI_UPLOAD_TIMEOUT_MS });
}

export async function deleteWorkspaceEmoji(workspaceId: string, name: string, version?: string | number): Promise<void> {
  await apiFetch(withQuery(`${WORKSPACES_PATH}/${seg(workspaceId)}/emojis/${seg(name)}`, { v: version === undefined ? undefined : String(version) }), {
    method: 'DELETE',
  });
}
