// Return routes come from query strings, app state and storage: only a path on this very origin is followed.

function pageOrigin(): string | undefined {
  if (typeof window === 'undefined' || !window.location) return undefined;
  return window.location.origin;
}

export function safeReturnTo(value: unknown, fallback = '/'): string {
  if (typeof value !== 'string' || value === '') return fallback;
  if (!value.startsWith('/') || value.startsWith('//') || value.startsWith('/\\')) return fallback;
  // Browsers treat tabs and line breaks inside URLs as absent, and a backslash like a slash.
  if (/[\u0000-\u001f\\]/.test(value)) return fallback;
  const origin = pageOrigin();
  if (!origin) return value;
  try {
    const url = new URL(value, origin);
    if (url.origin !== origin) return fallback;
    return url.pathname + url.search + url.hash;
  } catch {
    return fallback;
  }
}
