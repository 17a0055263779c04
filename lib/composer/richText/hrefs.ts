import { isAppLink, resolveNonAppWebUrl } from '@/lib/platform';

// Link targets the rich editor keeps; everything else is shown as its text.

const CONTROL_RE = /[\u0000-\u001f\u007f-\u009f]/;

export const RICH_TEXT_ALLOWED_URI_REGEX = /^(?:https?:\/\/[^\s/?#@\\]+|mailto:[^\s@\\]+@[^\s@\\]+)/i;
export const RICH_TEXT_AUTOLINK_REGEX = /(?:https?:\/\/|www\.)[^\s<>"']+/gi;

function isWebUrl(value: string): boolean {
  if (!/^https?:\/\//i.test(value)) return false;
  try {
    const url = new URL(value);
    return (url.protocol === 'http:' || url.protocol === 'https:') && !!url.host && !url.username && !url.password;
  } catch {
    return false;
  }
}

function isMailto(value: string): boolean {
  const m = /^mailto:([^?#]*)/i.exec(value);
  if (!m) return false;
  let address = m[1];
  try {
    address = decodeURIComponent(address);
  } catch {
    return false;
  }
  return /^[^\s@]+@[^\s@]+$/.test(address);
}

/** The target as the editor keeps it, or null when the editor drops the link. */
export function getAllowedRichTextHref(href: string | null | undefined): string | null {
  if (typeof href !== 'string') return null;
  if (href.includes('\\') || CONTROL_RE.test(href)) return null;
  const value = href.trim();
  if (!value) return null;
  if (isWebUrl(value) || isMailto(value)) return value;
  if (/^[a-z][a-z0-9+.-]*:/i.test(value) || value.startsWith('/')) {
    if (isAppLink(value)) return value;
    const web = resolveNonAppWebUrl(value);
    if (web && isWebUrl(web)) return value;
  }
  return null;
}

/** A markdown link's target: also refused when written with backslash escapes or character references. */
export function getSupportedMarkdownLinkHref(rawTarget: string, href: string): string | null {
  if (rawTarget.includes('\\') || /&(?:#\d+|#x[0-9a-f]+|[a-z][a-z0-9]*);/i.test(rawTarget)) return null;
  return getAllowedRichTextHref(href);
}
