import { isCitationUrl } from '@/lib/markdown';
import { isAppLink } from '@/lib/platform';

import { displayHost, safeWebUrl } from './webUrl';

// The link an answer is about: the first external web address in its plain or "answer" text. The card under the
// message is drawn from the address alone; nothing is fetched from the linked site.

export interface LinkPreview {
  url: string;
  host: string;
  /** The path and query as read, without the scheme and host; empty for a site's front page. */
  path: string;
}

const FENCE_RE = /(^|\n)(`{3,}|~{3,})[^\n]*\n[\s\S]*?(\n\2[^\n]*(?=\n|$)|$)/g;
const INLINE_CODE_RE = /(`+)[^`][\s\S]*?\1/g;
const IMAGE_RE = /!\[[^\]]*\]\([^)]*\)/g;
// Markdown link targets, autolinks and bare addresses, in order of appearance.
const URL_RE = /\]\(\s*<?(https?:\/\/[^\s)>]+)|<(https?:\/\/[^\s>]+)>|(https?:\/\/[^\s<>()[\]"'`]+)/gi;
const TRAILING_PUNCTUATION_RE = /[.,;:!?*_~]+$/;

function withoutCode(text: string): string {
  return text.replace(FENCE_RE, '\n').replace(INLINE_CODE_RE, ' ').replace(IMAGE_RE, ' ');
}

export function firstExternalUrl(texts: readonly string[]): LinkPreview | null {
  for (const text of texts) {
    for (const match of withoutCode(text).matchAll(URL_RE)) {
      const raw = (match[1] ?? match[2] ?? match[3] ?? '').replace(TRAILING_PUNCTUATION_RE, '');
      const url = safeWebUrl(raw);
      if (!url || isCitationUrl(url.href) || isAppLink(url.href)) continue;
      const path = `${url.pathname === '/' ? '' : url.pathname}${url.search}`;
      let readable = path;
      try {
        readable = decodeURI(path);
      } catch {
        // keep it encoded
      }
      return { url: url.href, host: displayHost(url), path: readable };
    }
  }
  return null;
}

/** The texts a link preview is looked for in: plain text items and "answer" items. */
export function linkPreviewTexts(content: readonly { type?: string; msgType?: string; text?: unknown }[]): string[] {
  return content
    .filter((item) => item.type === 'text' && (!item.msgType || item.msgType === 'answer') && typeof item.text === 'string')
    .map((item) => item.text as string);
}
