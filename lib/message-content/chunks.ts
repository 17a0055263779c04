import { EMessageType, type ContentItem } from '@/lib/messages';
import type { CodeChunk, CodeResultChunk, ContentChunk, IndexedContentItem, TextChunk } from './types';

export type { CodeChunk, CodeResultChunk, ContentChunk, IndexedContentItem, TextChunk } from './types';

// A message's content turned into the pieces the renderer draws one by one. Streamed answers arrive as many small
// items; joining the neighbours that belong to the same block keeps one markdown view per paragraph run.

const MEDIA_TYPES = new Set<string>([EMessageType.Media, EMessageType.File]);

export const isMediaItem = (item: ContentItem): boolean => MEDIA_TYPES.has(item.type);

const isCodeResult = (item: ContentItem): boolean => item.type === EMessageType.CodeResult;

export const isAskUserChunk = (chunk: ContentChunk): chunk is TextChunk => chunk.kind === 'text' && chunk.msgType === 'ask_user';

export const isTextChunk = (chunk: ContentChunk): chunk is TextChunk => chunk.kind === 'text';

function blockIndexOf(item: IndexedContentItem): number | undefined {
  return typeof item.contentBlockIndex === 'number' ? item.contentBlockIndex : undefined;
}

/**
 * Splits a message's content into what is drawn as text (items with a msgType, code, code results, thinking and
 * non-empty text) and its media and file items. Each text item keeps its position in the content as
 * contentBlockIndex unless the service already gave it one, so citations still find their block.
 */
export function splitTextAndMedia(content: readonly ContentItem[] | null | undefined): {
  textContent: IndexedContentItem[];
  mediaContent: ContentItem[];
} {
  const textContent: IndexedContentItem[] = [];
  const mediaContent: ContentItem[] = [];
  (content ?? []).forEach((item, index) => {
    if (!item) return;
    if (isMediaItem(item)) {
      mediaContent.push(item);
      return;
    }
    const keep =
      Boolean(item.msgType) ||
      item.type === EMessageType.Code ||
      item.type === EMessageType.CodeResult ||
      item.type === EMessageType.Thinking ||
      (typeof item.text === 'string' && item.text.trim() !== '');
    if (keep) textContent.push({ ...item, contentBlockIndex: blockIndexOf(item) ?? index });
  });
  return { textContent, mediaContent };
}

function toTextChunk(item: IndexedContentItem): TextChunk {
  const chunk: TextChunk = {
    kind: 'text',
    type: item.type ?? EMessageType.Text,
    text: typeof item.text === 'string' ? item.text : '',
  };
  if (item.msgType) chunk.msgType = item.msgType;
  const block = blockIndexOf(item);
  if (block !== undefined) chunk.contentBlockIndex = block;
  if (item.isComplete !== undefined) chunk.isComplete = item.isComplete;
  if (item.liveOnly) chunk.liveOnly = true;
  return chunk;
}

/**
 * Code items and code results become chunks of their own, and so does every question ("ask_user"); consecutive
 * other items with the same type, msgType and contentBlockIndex join into one text chunk (step updates one per
 * line, everything else end to end) whose end is trimmed.
 */
export function chunkMessageContent(content: readonly IndexedContentItem[] | null | undefined): ContentChunk[] {
  const chunks: ContentChunk[] = [];
  let open: TextChunk | null = null;

  const close = () => {
    if (open) open.text = open.text.trimEnd();
    open = null;
  };

  for (const item of content ?? []) {
    if (!item) continue;
    if (item.type === EMessageType.Code) {
      close();
      const chunk: CodeChunk = { kind: 'code', code: item.code ?? '', language: item.language };
      if (item.isComplete !== undefined) chunk.isComplete = item.isComplete;
      const block = blockIndexOf(item);
      if (block !== undefined) chunk.contentBlockIndex = block;
      chunks.push(chunk);
      continue;
    }
    if (isCodeResult(item)) {
      close();
      const chunk: CodeResultChunk = { kind: 'code_result', output: item.output ?? '', outcome: item.outcome };
      if (item.isComplete !== undefined) chunk.isComplete = item.isComplete;
      const block = blockIndexOf(item);
      if (block !== undefined) chunk.contentBlockIndex = block;
      chunks.push(chunk);
      continue;
    }
    if (item.msgType === 'ask_user') {
      close();
      const chunk = toTextChunk(item);
      chunk.text = chunk.text.trimEnd();
      chunk.options = Array.isArray(item.options) ? item.options : [];
      if (item.questionId !== undefined) chunk.questionId = item.questionId;
      if (Array.isArray(item.fields)) chunk.fields = item.fields;
      if (item.customMcpApproval === true) chunk.customMcpApproval = true;
      chunks.push(chunk);
      continue;
    }
    const current = open as TextChunk | null;
    if (
      current &&
      current.type === (item.type ?? EMessageType.Text) &&
      (current.msgType ?? undefined) === (item.msgType || undefined) &&
      current.contentBlockIndex === blockIndexOf(item)
    ) {
      const text = typeof item.text === 'string' ? item.text : '';
      current.text = current.msgType === 'step_update' ? `${current.text}\n${text}` : current.text + text;
      if (item.isComplete !== undefined) current.isComplete = item.isComplete;
      continue;
    }
    close();
    const chunk = toTextChunk(item);
    chunks.push(chunk);
    open = chunk;
  }
  close();
  return chunks;
}
