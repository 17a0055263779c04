import { DEFAULT_TIMEOUT_MS } from './apiFetch';
import { FetchError, isAbortError, timeoutError } from './errors';
import { getAccessToken } from './handlers';
import { isAppApiUrl, resolveApiUrl } from './paths';
import { startRequestTimer } from './signals';

const TEXT_ACCEPT = 'text/plain, text/markdown, application/json, */*';
const BYTES_ACCEPT =
  'application/vnd.corvessa.slides+zip, application/vnd.corvessa.document+zip, application/vnd.corvessa.artifact+zip, application/zip, application/octet-stream, */*';

async function bearer(): Promise<Record<string, string>> {
  const token = getAccessToken ? await getAccessToken() : null;
  return token ? { Authorization: `Bearer ${token}` } : {};
}

// Share downloads from the loopback development API go out with the token alone.
function isLoopbackShareDownload(url: string): boolean {
  try {
    const parsed = new URL(url);
    return (
      (parsed.hostname === 'localhost' || parsed.hostname === '127.0.0.1') &&
      parsed.port === '3000' &&
      /^\/api(\/[^/]+)?\/shares\/[^/]+\/download$/.test(parsed.pathname)
    );
  } catch {
    return false;
  }
}

async function fetchWithTimeout<T>(
  url: string,
  init: RequestInit,
  timeoutMs: number,
  read: (response: Response) => Promise<T>,
): Promise<T> {
  const timer = startRequestTimer(timeoutMs);
  try {
    const response = await fetch(url, { ...init, method: 'GET', signal: timer.signal });
    if (response.status < 200 || response.status > 299) {
      let text = '';
      try {
        text = await response.text();
      } catch {
        text = '';
      }
      throw new FetchError(text || `HTTP ${response.status}`, { statusCode: response.status });
    }
    return await read(response);
  } catch (error) {
    if (timer.fired()) throw timeoutError(timeoutMs);
    if (isAbortError(error) || error instanceof FetchError) throw error;
    const message = error instanceof Error ? error.message : '';
    throw new FetchError(message || 'Network request failed', {
      isNetworkError: error instanceof TypeError || message.includes('fetch'),
    });
  } finally {
    timer.clear();
  }
}

export async function textFetcher(path: string, timeoutMs = DEFAULT_TIMEOUT_MS): Promise<string> {
  const url = resolveApiUrl(path) ?? path;
  const init: RequestInit = { headers: { Accept: TEXT_ACCEPT } };
  if (isAppApiUrl(url)) {
    init.headers = { ...(await bearer()), Accept: TEXT_ACCEPT };
    init.credentials = 'same-origin';
  }
  return fetchWithTimeout(url, init, timeoutMs, (response) => response.text());
}

export async function arrayBufferFetcher(path: string, timeoutMs = DEFAULT_TIMEOUT_MS): Promise<ArrayBuffer> {
  const url = resolveApiUrl(path) ?? path;
  const init: RequestInit = {};
  if (isAppApiUrl(url)) {
    if (isLoopbackShareDownload(url)) {
      init.headers = await bearer();
    } else {
      init.headers = { ...(await bearer()), Accept: BYTES_ACCEPT };
      init.credentials = 'same-origin';
    }
  }
  return fetchWithTimeout(url, init, timeoutMs, (response) => response.arrayBuffer());
}

export interface FileSource {
  uri: string;
  headers?: Record<string, string>;
}

export async function fileFetcher(path: string): Promise<FileSource> {
  const uri = resolveApiUrl(path) ?? path;
  if (!isAppApiUrl(uri)) return { uri };
  return { uri, headers: await bearer() };
}
