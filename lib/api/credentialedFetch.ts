import * as handlers from './handlers';
import { isAppApiUrl, resolveApiUrl } from './paths';

// Reading a file of the service with the user's token. The token goes only to the API origin: any other URL is
// refused before a request is made, and a redirect is never followed (it would carry the token elsewhere).

export const NON_API_ORIGIN_MESSAGE = 'Refusing to send credentials to a non-API origin';

export interface CredentialedFetchOptions {
  accept?: string;
  signal?: AbortSignal;
}

export async function fetchWithApiToken(url: string, { accept = '*/*', signal }: CredentialedFetchOptions = {}): Promise<Response> {
  const absolute = resolveApiUrl(url) ?? url;
  if (!isAppApiUrl(absolute)) throw new Error(NON_API_ORIGIN_MESSAGE);
  const token = handlers.getAccessToken ? await handlers.getAccessToken() : undefined;
  const headers: Record<string, string> = { Accept: accept };
  if (token) headers.Authorization = `Bearer ${token}`;
  const response = await fetch(absolute, { method: 'GET', headers, redirect: 'error', credentials: 'omit', signal });
  if (response.redirected || (response.url && !isAppApiUrl(response.url))) throw new Error(NON_API_ORIGIN_MESSAGE);
  return response;
}

/** Hands bytes to the browser's save under a name. */
export function saveBlob(blob: Blob, fileName: string): void {
  const objectUrl = URL.createObjectURL(blob);
  try {
    const link = document.createElement('a');
    link.href = objectUrl;
    link.download = fileName;
    link.rel = 'noopener noreferrer';
    link.style.display = 'none';
    document.body.appendChild(link);
    link.click();
    link.remove();
  } finally {
    // The browser reads the object URL after the click returns.
    setTimeout(() => URL.revokeObjectURL(objectUrl), 60000);
  }
}

/** Saves a file of the API under a name; nothing is opened elsewhere when the read fails. */
export async function downloadApiFile(url: string, fileName: string, signal?: AbortSignal): Promise<void> {
  const response = await fetchWithApiToken(url, { signal });
  if (!response.ok) throw new Error(`Download failed: ${response.status}`);
  saveBlob(await response.blob(), fileName);
}
