import { isStageScheme } from '@/lib/platform';

import { stripCitationParam } from './citations';
import { CITATION_LINK_HOST, CITATION_LINK_QUERY_KEY, CITATION_PREFIX, MENTION_PREFIX } from './constants';

const OPEN_SCHEMES = new Set(['http', 'https', 'mailto', 'tel']);

function schemeOf(url: string): string | undefined {
  // Browsers drop tabs and newlines inside a URL and trim control characters, so the check does too.
  const cleaned = url.replace(/[\u0000-\u0020\u007f]/g, '');
  const m = /^([A-Za-z][A-Za-z0-9+.-]*):/.exec(cleaned);
  return m ? m[1].toLowerCase() : undefined;
}

function isAppPath(url: string): boolean {
  const cleaned = url.replace(/[\u0000-\u0020\u007f]/g, '');
  return cleaned.startsWith('/') && !cleaned.startsWith('//') && !cleaned.startsWith('/\\');
}

export function isHttpUrl(url: string): boolean {
  const scheme = schemeOf(url);
  if (scheme !== 'http' && scheme !== 'https') return false;
  try {
    const parsed = new URL(url);
    return !!parsed.host;
  } catch {
    return false;
  }
}

// A citation link's target, decoded; undefined when it is not one.
export function citationTarget(link: string): string | undefined {
  const head = `${CITATION_PREFIX}${CITATION_LINK_HOST}?${CITATION_LINK_QUERY_KEY}=`;
  if (!link.startsWith(head)) return undefined;
  const raw = link.slice(head.length);
  try {
    return stripCitationParam(new URLSearchParams(`${CITATION_LINK_QUERY_KEY}=${raw}`).get(CITATION_LINK_QUERY_KEY) ?? '');
  } catch {
    return undefined;
  }
}

// Links that the markdown view may make pressable; everything else is drawn as inert text.
export function isAllowedLinkUrl(url: string): boolean {
  if (!url) return false;
  if (isAppPath(url)) return true;
  if (url.startsWith(MENTION_PREFIX)) return true;
  if (url.startsWith(CITATION_PREFIX)) {
    const target = citationTarget(url);
    if (target !== undefined) return isHttpUrl(target);
    return url.startsWith(`${CITATION_PREFIX}memory?`);
  }
  const scheme = schemeOf(url);
  if (!scheme) return false;
  if (OPEN_SCHEMES.has(scheme)) return scheme === 'http' || scheme === 'https' ? isHttpUrl(url) : true;
  return isStageScheme(scheme);
}

const IMAGE_SCHEMES = new Set(['http', 'https', 'blob']);

export function isAllowedImageUrl(url: string, placeholder: string): boolean {
  if (url === placeholder) return true;
  const scheme = schemeOf(url);
  return !!scheme && IMAGE_SCHEMES.has(scheme) && (scheme === 'blob' || isHttpUrl(url));
}

// Small pictures supplied by the service (a connector's icon): web and blob addresses, or inline image data, which an
// img element never runs as script.
const DATA_IMAGE = /^data:image\/[a-z0-9.+-]+[;,]/i;

export function isAllowedIconUrl(url: string): boolean {
  return !!url && (DATA_IMAGE.test(url) || isAllowedImageUrl(url, ''));
}
