import { fetchWithApiToken, resolveApiUrl } from '@/lib/api';
import { isAppLink } from '@/lib/platform';

import { findMarkdownLinks } from './citations';
import { outsideInlineCode, outsideMarkdownCode } from './code';
import { TRANSPARENT_PIXEL_GIF } from './constants';

const FS_PATH_RE = /^\/api\/(?:v[12]\/)?fs\//;

export function isInternalFsImageUrl(url: string): boolean {
  if (url.startsWith('/')) return !url.startsWith('//') && FS_PATH_RE.test(url);
  try {
    const parsed = new URL(url);
    return (parsed.protocol === 'http:' || parsed.protocol === 'https:') && FS_PATH_RE.test(parsed.pathname);
  } catch {
    return false;
  }
}

export interface AttachmentImageRef {
  roomId: string;
  attachmentId: string;
  revisionId?: string;
}

function decodeAmpersands(url: string): string {
  return url.replace(/&amp;|&#0*38;|&#x0*26;/gi, '&');
}

export function parseAttachmentImageLink(url: string): AttachmentImageRef | undefined {
  const decoded = decodeAmpersands(url);
  if (!decoded.startsWith('/r/') && !isAppLink(decoded)) return undefined;
  let parsed: URL;
  try {
    parsed = new URL(decoded, 'https://app.invalid');
  } catch {
    return undefined;
  }
  const m = /^\/r\/([^/]+)\/?$/.exec(parsed.pathname);
  const attachmentId = parsed.searchParams.get('attachmentId');
  if (!m || !attachmentId || !/^\w+$/.test(attachmentId)) return undefined;
  const revisionId = parsed.searchParams.get('revisionId') ?? undefined;
  return { roomId: decodeURIComponent(m[1]), attachmentId, ...(revisionId ? { revisionId } : {}) };
}

export function toAbsoluteApiUrl(url: string): string {
  if (!/^[A-Za-z][A-Za-z0-9+.-]*:/.test(url)) {
    return resolveApiUrl(url.startsWith('/') ? url : `/${url}`) ?? url;
  }
  return resolveApiUrl(url) ?? url;
}

export interface MarkdownImageRef {
  url: string;
  kind: 'fs' | 'attachment';
}

function forEachImage(markdown: string, fn: (url: string) => string | undefined): string {
  return outsideMarkdownCode(markdown, (part) =>
    outsideInlineCode(part, (plain) => {
      const links = findMarkdownLinks(plain).filter((l) => l.image);
      if (!links.length) return plain;
      let out = '';
      let last = 0;
      for (const link of links) {
        const next = fn(link.url);
        if (next === undefined) continue;
        out += `${plain.slice(last, link.start)}${next === '' ? '' : '!'}[${link.text}](${next || link.url})`;
        last = link.end;
      }
      return out + plain.slice(last);
    }),
  );
}

export function findInternalMarkdownImageUrls(markdown: string): MarkdownImageRef[] {
  const seen = new Set<string>();
  const found: MarkdownImageRef[] = [];
  forEachImage(markdown, (url) => {
    if (seen.has(url)) return undefined;
    const kind = isInternalFsImageUrl(url) ? 'fs' : parseAttachmentImageLink(url) ? 'attachment' : undefined;
    if (kind) {
      seen.add(url);
      found.push({ url, kind });
    }
    return undefined;
  });
  return found;
}

// Replaces image URLs by the map; a value of "" turns the image into a plain link.
export function replaceMarkdownImageUrls(markdown: string, replacements: ReadonlyMap<string, string>): string {
  if (!replacements.size) return markdown;
  return forEachImage(markdown, (url) => (replacements.has(url) ? (replacements.get(url) as string) : undefined));
}

// Candidate images that have no resolved URL yet show the transparent placeholder.
export function blockUnresolvedMarkdownImageUrls(markdown: string, resolved: { has(url: string): boolean }): string {
  return forEachImage(markdown, (url) => {
    if (resolved.has(url)) return undefined;
    return isInternalFsImageUrl(url) || parseAttachmentImageLink(url) ? TRANSPARENT_PIXEL_GIF : undefined;
  });
}

export interface AuthenticatedImageOptions {
  signal?: AbortSignal;
  maxBytes?: number;
}

async function fetchAuthenticatedImageBlob(url: string, options: AuthenticatedImageOptions): Promise<Blob> {
  const response = await fetchWithApiToken(toAbsoluteApiUrl(url), { accept: 'image/*', signal: options.signal });
  if (!response.ok) throw new Error(`Failed to load internal image: ${response.status}`);
  const type = response.headers.get('content-type') ?? '';
  if (!type.toLowerCase().startsWith('image/')) throw new Error(`Internal URL did not return an image: ${type}`);
  const length = Number(response.headers.get('content-length') ?? '');
  if (options.maxBytes !== undefined && Number.isFinite(length) && length > options.maxBytes) {
    throw new Error(`Internal image is too large: ${length} bytes`);
  }
  const blob = await response.blob();
  if (options.maxBytes !== undefined && blob.size > options.maxBytes) {
    throw new Error(`Internal image is too large: ${blob.size} bytes`);
  }
  return blob;
}

export async function fetchAuthenticatedImageObjectUrl(url: string, options: AuthenticatedImageOptions = {}): Promise<string> {
  const blob = await fetchAuthenticatedImageBlob(url, options);
  return URL.createObjectURL(blob);
}

export async function fetchAuthenticatedImageDataUrl(url: string, options: AuthenticatedImageOptions = {}): Promise<string> {
  const blob = await fetchAuthenticatedImageBlob(url, options);
  return new Promise((resolve, reject) => {
    const reader = new FileReader();
    reader.onload = () => resolve(String(reader.result));
    reader.onerror = () => reject(reader.error ?? new Error('Failed to read image'));
    reader.readAsDataURL(blob);
  });
}
