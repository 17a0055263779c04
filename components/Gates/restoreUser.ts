import { apiFetch, versionedPath } from '@/lib/api';

export function restoreUser(): Promise<unknown> {
  return apiFetch(versionedPath('/api/users/restore'), { method: 'POST' });
}
