import type { Reaction, Reactions } from '@/lib/messages';

// The reactions view's tabs and the chips' labels, kept free of React so the rules can be read and tested alone.

export const ALL_TAB_KEY = '__all__';

export interface ReactionTab {
  key: string;
  /** Absent for the "all" tab. */
  emoji?: string;
  count: number;
  userIds: string[];
}

export type ReactionEntry = [emoji: string, reaction: Reaction];

/** The reactions that have someone behind them, most reacted first; equal counts keep their order. */
export function sortReactionEntries(reactions: Reactions | null | undefined): ReactionEntry[] {
  if (!reactions) return [];
  return Object.entries(reactions)
    .filter(([, reaction]) => reaction && (reaction.count ?? 0) > 0)
    .sort(([, a], [, b]) => b.count - a.count);
}

/** "all" first (every distinct user once), then one tab per emoji by count. */
export function buildTabs(reactions: Reactions | null | undefined): ReactionTab[] {
  const entries = sortReactionEntries(reactions);
  const everyone: string[] = [];
  const seen = new Set<string>();
  for (const [, reaction] of entries) {
    for (const userId of reaction.users ?? []) {
      if (seen.has(userId)) continue;
      seen.add(userId);
      everyone.push(userId);
    }
  }
  return [
    { key: ALL_TAB_KEY, count: everyone.length, userIds: everyone },
    ...entries.map(([emoji, reaction]) => ({ key: emoji, emoji, count: reaction.count, userIds: [...(reaction.users ?? [])] })),
  ];
}

export interface ReactionPerson {
  userId: string;
  name?: string;
  picture?: string | null;
  email?: string;
}

export interface ResolvedReactionUsers {
  people: ReactionPerson[];
  unresolvedCount: number;
}

/** The users of one reaction as the room's members know them; those not found are only counted. */
export function resolveReactionUsers(userIds: readonly string[], known: ReadonlyMap<string, ReactionPerson | null | undefined>): ResolvedReactionUsers {
  const people: ReactionPerson[] = [];
  let unresolvedCount = 0;
  for (const userId of userIds) {
    const person = known.get(userId);
    if (person?.name) people.push(person);
    else unresolvedCount += 1;
  }
  return { people, unresolvedCount };
}

export type Translate = (key: string, english: string, options?: Record<string, unknown>) => string;

/** The chip's label and the names of its hover card. */
export function reactionChipLabel(count: number, resolved: ResolvedReactionUsers, t: Translate): string {
  if (resolved.people.length === 0) {
    return t('chat.reactions.people', '{{count}} people', { count });
  }
  const names = resolved.people.map((person) => person.name).join(', ');
  if (resolved.unresolvedCount === 0) return names;
  return `${names} ${t('chat.reactions.more', '+{{unresolvedCount}} more', { unresolvedCount: resolved.unresolvedCount })}`;
}

/** Whether the user is among the reaction's users. */
export function hasReacted(reaction: Reaction | undefined, userId: string | undefined): boolean {
  return !!userId && !!reaction?.users?.includes(userId);
}
