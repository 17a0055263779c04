import type { ChatMessage, ChatPerson } from '../chat/model';

// Message text as search sees it: the text items, with stored mentions read as "@Name".

const MENTION = /\{@\}\[([^\]]*)\]\(mention:\/\/[^)]*\)/g;
// Emphasis and code marks, and heading marks at line starts: a snippet reads as the text, not its markdown.
const MARKS = /\*\*|__|`+/g;
const HEADING = /^#{1,6}\s+/gm;
export const SNIPPET_LENGTH = 160;

interface Cached {
  content: unknown;
  editedAt: number | null;
  text: string;
  lower: string;
}

const cache = new WeakMap<ChatMessage, Cached>();

export function plainTextOf(message: ChatMessage): { text: string; lower: string } {
  const hit = cache.get(message);
  if (hit && hit.content === message.content && hit.editedAt === message.editedAt) return hit;
  const text = message.content
    .filter((item) => item.type === 'text' && typeof item.text === 'string')
    .map((item) => (item.text as string).replace(MENTION, (_, name: string) => `@${name}`).replace(MARKS, '').replace(HEADING, ''))
    .join('\n')
    .replace(/\s+/g, ' ')
    .trim();
  const entry = { content: message.content, editedAt: message.editedAt, text, lower: text.toLowerCase() };
  cache.set(message, entry);
  return entry;
}

/** A window of the text around the first match, as plain text (the client highlights it). */
export function snippetOf(text: string, lower: string, query: string): string {
  if (text.length <= SNIPPET_LENGTH) return text;
  const at = query ? lower.indexOf(query) : 0;
  const start = Math.max(0, Math.min(at - 40, text.length - SNIPPET_LENGTH));
  const body = text.slice(start, start + SNIPPET_LENGTH);
  return `${start > 0 ? '…' : ''}${body}${start + SNIPPET_LENGTH < text.length ? '…' : ''}`;
}

export function authorOf(person: ChatPerson | undefined): { author_name: string | null; author_email: string | null } {
  return { author_name: person?.name ?? null, author_email: person?.email ?? null };
}
