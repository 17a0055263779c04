import { confirmExternalLink } from '@/components/overlays';
import { citationTarget, CITATION_LINK_HOST, CITATION_LINK_QUERY_KEY, CITATION_PREFIX, isAllowedLinkUrl, isHttpUrl, MENTION_PREFIX } from '@/lib/markdown';
import { isAppLink, openAppLink, resolveNonAppWebUrl } from '@/lib/platform';

export interface FilesPanelRequest {
  roomId: string;
  attachments?: string;
  attachmentIndex?: number;
  attachmentId?: string;
  revisionId?: string;
  path?: string;
  type?: string;
  drive?: string;
}

export type OpenFilesPanel = (request: FilesPanelRequest) => void;

function openContentLink(url: string): void {
  if (isHttpUrl(url) || /^(mailto|tel):/i.test(url)) confirmExternalLink(url);
}

function filesPanelRequest(url: string): FilesPanelRequest | undefined {
  let parsed: URL;
  try {
    parsed = new URL(url, 'https://app.invalid');
  } catch {
    return undefined;
  }
  const m = /^\/r\/([^/]+)\/?$/.exec(parsed.pathname);
  if (!m) return undefined;
  const q = parsed.searchParams;
  if (q.get('panel') !== 'files' && !q.has('attachmentId')) return undefined;
  const index = q.get('attachmentIndex');
  const request: FilesPanelRequest = { roomId: decodeURIComponent(m[1]) };
  for (const key of ['attachments', 'attachmentId', 'revisionId', 'path', 'type', 'drive'] as const) {
    const value = q.get(key);
    if (value !== null) request[key] = value;
  }
  if (index !== null && /^-?\d+$/.test(index)) request.attachmentIndex = Number(index);
  return request;
}

// What a pressed link does once the screen's own handler has declined it.
export function handleMarkdownLink(rawUrl: string, openFilesPanel?: OpenFilesPanel): void {
  let url = rawUrl.trim();
  const citationHead = `${CITATION_LINK_HOST}?${CITATION_LINK_QUERY_KEY}=`;
  if (url.startsWith(citationHead)) url = CITATION_PREFIX + url;
  if (!isAllowedLinkUrl(url)) return;
  if (url.startsWith(MENTION_PREFIX)) return;
  if (url.startsWith(CITATION_PREFIX)) {
    const target = citationTarget(url);
    if (target !== undefined) {
      if (isHttpUrl(target)) openContentLink(target);
      return;
    }
    let fallback = url.slice(CITATION_PREFIX.length);
    try {
      fallback = decodeURIComponent(fallback);
    } catch {
      // kept as written
    }
    if (isHttpUrl(fallback)) openContentLink(fallback);
    return;
  }
  const files = url.includes('/r/') ? filesPanelRequest(url) : undefined;
  if (files && (url.startsWith('/') || isAppLink(url))) {
    if (openFilesPanel) openFilesPanel(files);
    else openAppLink(url.startsWith('/') ? url : url);
    return;
  }
  if (url.startsWith('/')) {
    openAppLink(url);
    return;
  }
  if (isAppLink(url)) {
    if (!openAppLink(url)) {
      const web = resolveNonAppWebUrl(url);
      if (web) openContentLink(web);
    }
    return;
  }
  if (/^[a-z][a-z0-9+.-]*:\/\//i.test(url) && !isHttpUrl(url)) {
    const web = resolveNonAppWebUrl(url);
    if (web) openContentLink(web);
    return;
  }
  openContentLink(url);
}
