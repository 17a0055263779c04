// A web address that may be shown and opened from message content: http or https, with a host and without
// credentials (a user:password@ prefix is a common disguise for where a link really goes).
export function safeWebUrl(raw: unknown): URL | null {
  if (typeof raw !== 'string' || !raw.trim()) return null;
  let url: URL;
  try {
    url = new URL(raw.trim());
  } catch {
    return null;
  }
  if (url.protocol !== 'http:' && url.protocol !== 'https:') return null;
  if (!url.hostname || url.username || url.password) return null;
  return url;
}

/** The host as people read it: without a leading "www.". */
export function displayHost(url: URL): string {
  return url.hostname.replace(/^www\./i, '');
}
