import { ENV } from '@/lib/config';
import { combineAbortSignals, FetchError, isFetchError, keysToCamelCase, versionedPath } from '@/lib/api';
import type { EPlatform } from '@/lib/platform';

export interface UpdateLinks {
  deepLink?: string | null;
  webLink?: string | null;
}

export interface ClientVersionRecord {
  authProvider?: string;
  workosClientId?: string;
  minSupportedVersion?: Partial<Record<EPlatform, string>>;
  latestVersion?: Partial<Record<EPlatform, string>>;
  updateLinks?: Partial<Record<EPlatform, UpdateLinks>>;
}

export interface DesktopManifest {
  platforms?: Record<string, { url?: string } | undefined>;
  [key: string]: unknown;
}

export const CLIENT_VERSION_TIMEOUT_MS = 30000;
export const DESKTOP_MANIFEST_PATH = '/corvessa/latest/latest.json';

const trimSlash = (url: string) => (url.endsWith('/') ? url.slice(0, -1) : url);

// Public and unauthenticated: no token, no credentials, and never refused for connectivity.
export async function getClientVersionPublic(options: { signal?: AbortSignal } = {}): Promise<ClientVersionRecord> {
  const timeout = new AbortController();
  const timer = setTimeout(() => timeout.abort(new DOMException('The request timed out', 'TimeoutError')), CLIENT_VERSION_TIMEOUT_MS);
  const combined = combineAbortSignals([options.signal, timeout.signal]);
  try {
    const response = await fetch(trimSlash(ENV.apiUrl) + versionedPath('/api/client-version'), { signal: combined.signal });
    if (response.status < 200 || response.status > 299) {
      throw new FetchError(`Failed to fetch client version: ${response.status}`, { statusCode: response.status });
    }
    const body = (await response.json()) as { data?: unknown };
    return keysToCamelCase<ClientVersionRecord>(body?.data ?? {});
  } catch (error) {
    if (isFetchError(error) || options.signal?.aborted) throw error;
    throw new FetchError('Failed to fetch client version', { isNetworkError: true });
  } finally {
    clearTimeout(timer);
    combined.cleanup();
  }
}

export function desktopManifestUrl(): string {
  return trimSlash(ENV.updateServerUrl) + DESKTOP_MANIFEST_PATH;
}

export async function getDesktopDownloads(): Promise<DesktopManifest> {
  const response = await fetch(desktopManifestUrl());
  if (response.status < 200 || response.status > 299) throw new Error(`Failed to fetch downloads: ${response.status}`);
  return (await response.json()) as DesktopManifest;
}
