import { proxy, useSnapshot } from 'valtio';

// What "Expand" put into each room's code-preview panel. Client state only: the code can be long and is no part of
// a link, so the route names just the panel, and a reload (or a link opened elsewhere) finds nothing to show.

export interface CodePreviewEntry {
  code: string;
  language: string;
}

export interface StoredCodePreview extends CodePreviewEntry {
  /** Counts every Expand, so that a new one starts the panel afresh even with the same code. */
  serial: number;
}

export type CodePreviewKind = 'mermaid' | 'html' | 'code';

const state = proxy<{ byRoom: Record<string, StoredCodePreview> }>({ byRoom: {} });
let serial = 0;

export function setCodePreview(roomId: string, entry: CodePreviewEntry): void {
  serial += 1;
  state.byRoom[roomId] = { code: entry.code, language: entry.language, serial };
}

export function getCodePreview(roomId: string): StoredCodePreview | undefined {
  return state.byRoom[roomId];
}

export function clearCodePreviews(): void {
  state.byRoom = {};
}

export function useCodePreview(roomId: string): StoredCodePreview | undefined {
  return useSnapshot(state).byRoom[roomId];
}

/** How the panel draws the code: mermaid and html also have a rendered form. */
export function codePreviewKind(language: string): CodePreviewKind {
  const lang = language.trim().toLowerCase();
  if (lang === 'mermaid') return 'mermaid';
  if (lang === 'html') return 'html';
  return 'code';
}
