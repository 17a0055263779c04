import { useQuery } from '@tanstack/react-query';
import { useEffect, useState } from 'react';

import { apiFetch, versionedPath } from '@/lib/api';

// People of the workspace by name or address, as the "To:" field and the create-channel picker look them up.

export interface PersonResult {
  userId: string;
  name?: string;
  email?: string;
  picture?: string | null;
}

interface ContextReply {
  status?: string;
  reason?: string | null;
  results?: PersonResult[];
}

const SEARCH_PATH = versionedPath('/api/search');

export async function searchPeople(query: string, signal?: AbortSignal): Promise<PersonResult[]> {
  const params = new URLSearchParams({
    q: query,
    contexts: 'people',
    people_status: 'ACTIVE,INVITED',
    people_include_blocked: 'true',
    people_has_account: 'true',
  });
  const reply = await apiFetch<{ people?: ContextReply }>(`${SEARCH_PATH}?${params.toString()}`, { signal, readOnly: true });
  const people = reply?.people;
  if (!people) throw new Error('Search of people failed: missing');
  if (people.status === 'error') throw new Error(`Search of people failed: ${people.reason || 'search_failed'}`);
  return (people.results ?? []).filter((p) => typeof p.userId === 'string');
}

/** A simple address: text, "@", text, ".", text, without spaces. */
export const EMAIL_PATTERN = /^[^\s@]+@[^\s@]+\.[^\s@]+$/;
export const isEmailAddress = (text: string) => EMAIL_PATTERN.test(text.trim());

export function useDebounced<T>(value: T, ms: number): T {
  const [held, setHeld] = useState(value);
  useEffect(() => {
    const timer = setTimeout(() => setHeld(value), ms);
    return () => clearTimeout(timer);
  }, [value, ms]);
  return held;
}

export const PEOPLE_SEARCH_DEBOUNCE_MS = 300;

/** The people matching the typed text 300 ms after typing stops; `answeredFor` is the text the results belong to. */
export function usePeopleSearch(text: string) {
  const query = useDebounced(text.trim(), PEOPLE_SEARCH_DEBOUNCE_MS);
  const result = useQuery({
    queryKey: ['search', 'people', 'dm', query],
    queryFn: ({ signal }) => searchPeople(query, signal),
    enabled: query.length > 0,
    staleTime: 30000,
    meta: { persist: false },
  });
  return { ...result, query, answeredFor: result.isSuccess ? query : undefined };
}
