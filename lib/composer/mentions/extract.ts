import { MENTION_RE } from '@/lib/markdown';

export interface UserMention {
  name: string;
  id: string;
}

/** The people mentioned in stored-form text ("{@}[label](id)"), in order; undefined when there are none. */
export function extractUserMentions(text: string): UserMention[] | undefined {
  const found: UserMention[] = [];
  for (const match of text.matchAll(new RegExp(MENTION_RE.source, 'g'))) {
    const [, trigger, label, id] = match;
    if (trigger === '@' && label && id) found.push({ name: label, id });
  }
  return found.length ? found : undefined;
}
