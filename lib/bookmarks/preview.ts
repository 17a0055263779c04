import { EMessageType, type ContentItem, type Message } from '@/lib/messages';

// What a bookmark shows of its message: its text, its code and the names of its files, in order.

function partOf(item: ContentItem): string | undefined {
  switch (item.type) {
    case EMessageType.Text:
      return item.text;
    case EMessageType.Code:
      return item.code;
    case EMessageType.Media:
    case EMessageType.File:
      return item.fileName;
    default:
      return undefined;
  }
}

export function getBookmarkPreview(message: Pick<Message, 'content'> | null | undefined, fallback: string): string {
  const parts = (message?.content ?? [])
    .map(partOf)
    .filter((part): part is string => !!part && part.trim() !== '');
  const preview = parts.join('\n').trim();
  return preview || fallback;
}
