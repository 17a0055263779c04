import { buildSlotContent, type StreamItem } from '@/lib/chat';
import type { ContentItem } from '@/lib/messages';

// The content of a streamed row from the stream's items: code and code results keep their kind, questions are
// read in either spelling, tool use and results and plans read as one line of text each.

const isRecord = (value: unknown): value is Record<string, unknown> => value !== null && typeof value === 'object' && !Array.isArray(value);

function toolUseText(item: StreamItem): StreamItem {
  if (item.msgType !== 'tool_use' || item.content) return item;
  const parts = [item.name, item.argsSummary].filter((part): part is string => typeof part === 'string' && part !== '');
  return { ...item, content: parts.join(': ') };
}

/** `items` from `contentStartIndex` on (clamped to the list), as message parts. */
export function convertStreamContent(items: readonly unknown[], contentStartIndex = 0): ContentItem[] {
  const start = Math.min(Math.max(0, contentStartIndex), items.length);
  return buildSlotContent(items.slice(start).map((item) => toolUseText((isRecord(item) ? item : {}) as StreamItem)));
}
