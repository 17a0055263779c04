import { MENTION_PREFIX } from './constants';

export type MentionType = 'user' | 'file' | 'connector' | 'channel';

export const TRIGGER_CHAR_TO_TYPE: Readonly<Record<string, MentionType>> = {
  '@': 'user',
  '+': 'file',
  '/': 'connector',
  '#': 'channel',
};

// Stored form: "{@}[label](id)". Label and id hold no brackets or parentheses, so the match cannot backtrack far.
export const MENTION_RE = /\{([^\s{}[\]()])\}\[([^[\]\n]*)\]\(([^()\s]*)\)/g;

function encodeMentionId(id: string): string {
  return encodeURIComponent(id).replace(/[!'()*]/g, (c) => `%${c.charCodeAt(0).toString(16).toUpperCase()}`);
}

export function buildMentionLink(type: string, id: string): string {
  return `${MENTION_PREFIX}${encodeMentionId(id)}?type=${type}`;
}

export function parseMentionLink(link: string): { type: string; id: string } | undefined {
  if (!link.startsWith(MENTION_PREFIX)) return undefined;
  const rest = link.slice(MENTION_PREFIX.length);
  const q = rest.indexOf('?');
  if (q < 0) return undefined;
  const type = new URLSearchParams(rest.slice(q + 1)).get('type');
  if (!type) return undefined;
  const raw = rest.slice(0, q);
  let id = raw;
  try {
    id = decodeURIComponent(raw);
  } catch {
    // kept as written
  }
  return { type, id };
}

export function preprocessMentions(text: string): string {
  if (!text.includes('}[')) return text;
  return text.replace(MENTION_RE, (_m, trigger: string, label: string, id: string) => {
    const type = TRIGGER_CHAR_TO_TYPE[trigger] ?? 'file';
    return `[${trigger}${label}](${buildMentionLink(type, id)})`;
  });
}
