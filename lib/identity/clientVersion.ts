import { ENV } from '@/lib/config';
import { keysToCamelCase, versionedPath } from '@/lib/api';

// The public client-version record, read without a token or credentials: the identity configuration needs only
// its provider fields.

export interface ClientVersionReply {
  authProvider?: string;
  workosClientId?: string;
  [key: string]: unknown;
}

export type ClientVersionFetcher = (options: { signal?: AbortSignal }) => Promise<ClientVersionReply | undefined>;

export const fetchClientVersion: ClientVersionFetcher = async ({ signal }) => {
  const base = ENV.apiUrl.endsWith('/') ? ENV.apiUrl.slice(0, -1) : ENV.apiUrl;
  const response = await fetch(base + versionedPath('/api/client-version'), { signal });
  if (!response.ok) throw new Error(`HTTP ${response.status}`);
  const body = (await response.json()) as { data?: unknown };
  return keysToCamelCase<ClientVersionReply>(body?.data);
};
