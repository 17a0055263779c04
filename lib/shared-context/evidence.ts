import { memoryCitationFromLink, parseMemoryCitation } from '@/lib/markdown';

import type { ContextEvidenceMessage, ContextEvidencePage } from './types';

// What evidence screen shows is named by a ref: the source's memory ("readme"), its messages ("messages"), or
// a memory reference cited in the memory (such as one message, "m:<id>"). Messages load page by page: the cursors
// of the loaded pages are kept in order, the first page's being none.

export const EVIDENCE_README_REF = 'readme';
export const EVIDENCE_MESSAGES_REF = 'messages';

/** The evidence route of a source read through a destination room (a web page: the shell opens it in a browser). */
export function getEvidenceRoute(roomId: string, sourceId: string, ref: string = EVIDENCE_README_REF): string {
  const path = `/evidence/${encodeURIComponent(roomId)}/${encodeURIComponent(sourceId)}`;
  return ref === EVIDENCE_README_REF ? path : `${path}?ref=${encodeURIComponent(ref)}`;
}

/** The ref a route's query names; the memory when it names nothing this screen can show. */
export function evidenceRefFromParam(value: string | readonly string[] | null | undefined): string {
  const raw = (Array.isArray(value) ? value[0] : value) as string | undefined;
  const text = raw?.trim() ?? '';
  if (text === EVIDENCE_README_REF || text === EVIDENCE_MESSAGES_REF) return text;
  return parseMemoryCitation(text)?.ref ?? EVIDENCE_README_REF;
}

/** The ref a pressed link switches to, when it is a memory citation. */
export function evidenceRefFromLink(url: string): string | undefined {
  return memoryCitationFromLink(url)?.ref;
}

/** The cursor "Older messages" loads: the last loaded page's next cursor, once that page is there. */
export function olderEvidenceCursor(cursors: readonly (string | null)[], pages: readonly (ContextEvidencePage | undefined)[]): string | null {
  if (!cursors.length || pages.length !== cursors.length) return null;
  const last = pages[pages.length - 1];
  const next = last?.nextCursor ?? null;
  return next && !cursors.includes(next) ? next : null;
}

/** The messages of the loaded pages in page order, each once (a page read again may overlap the next). */
export function evidenceMessages(pages: readonly (ContextEvidencePage | undefined)[]): ContextEvidenceMessage[] {
  const seen = new Set<string>();
  const out: ContextEvidenceMessage[] = [];
  for (const page of pages) {
    for (const message of page?.messages ?? []) {
      if (seen.has(message.id)) continue;
      seen.add(message.id);
      out.push(message);
    }
  }
  return out;
}
