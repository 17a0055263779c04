import { FROM_AUTHORS_COUNT } from './constants';
import { matchesPeopleQuery } from './text';
import type { PeopleFilter, SearchContextReply, SearchResult } from './types';

export interface FilterOption {
  id: string;
  name: string;
  detail?: string | null;
}

/** The people search behind the "from" filter. */
export const FROM_PEOPLE_FILTER: PeopleFilter = { statuses: ['ACTIVE', 'INVITED'], includeBlocked: true, hasAccount: true, showScoped: true };

export interface FromOptionsInput {
  query: string;
  me?: FilterOption | null;
  agent: FilterOption;
  people: readonly SearchResult[];
  /** The messages found so far: with an empty query their authors are offered too. */
  messages: readonly SearchResult[];
}

/** The user, the product agent and the people found, each once; with no query, the first messages' authors too. */
export function fromFilterOptions({ query, me, agent, people, messages }: FromOptionsInput): FilterOption[] {
  const typed = query.trim();
  const out: FilterOption[] = [];
  const seen = new Set<string>();
  const push = (option: FilterOption | null | undefined) => {
    if (!option?.id || seen.has(option.id)) return;
    seen.add(option.id);
    out.push(option);
  };
  const fits = (option: FilterOption) => !typed || matchesPeopleQuery([option.name, option.detail], typed);
  if (me && fits(me)) push(me);
  if (fits(agent)) push(agent);
  for (const person of people) if (person.userId) push({ id: person.userId, name: person.name || person.email || person.userId, detail: person.email });
  if (!typed) {
    for (const message of messages.slice(0, FROM_AUTHORS_COUNT)) {
      if (!message.authorId || message.authorId === agent.id) continue;
      push({ id: message.authorId, name: message.authorName || message.authorEmail || message.authorId, detail: message.authorEmail });
    }
  }
  return out;
}

/** The list failed when its search failed, or was degraded by an unavailable workspace and found nothing. */
export function fromFilterFailed(isError: boolean, degradedReason: string | null, found: readonly SearchContextReply['results'][number][]): boolean {
  return isError || (degradedReason === 'workspace_unavailable' && found.length === 0);
}
