import type { Message } from '@/lib/messages';

// What a message says as markdown: its text items, one after another.

export function messageMarkdown(message: Pick<Message, 'content'>): string {
  return (message.content ?? [])
    .filter((item) => item?.type === 'text' && typeof item.text === 'string')
    .map((item) => item.text as string)
    .join('\n');
}

/** The AI summary of a thread root's replies, when it has one. */
export function replySummaryText(message: Pick<Message, 'replyMetadata'>): string | null {
  const summary = message.replyMetadata?.aiSummary;
  if (typeof summary === 'string') return summary.trim() || null;
  if (summary && typeof summary === 'object') {
    for (const key of ['summary', 'text', 'content']) {
      const value = (summary as Record<string, unknown>)[key];
      if (typeof value === 'string' && value.trim()) return value.trim();
    }
  }
  return null;
}
