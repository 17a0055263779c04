import { isEmailAddress, type PersonResult } from './peopleSearch';
import { PENDING_RECIPIENT_PREFIX, type DmRecipient } from './recipients';

// What the "To:" field does with a typed address or a chosen person, decided from what is known at that moment:
// the people chosen, the state of the people search and which people are known workspace members.

export interface SearchState {
  /** The text the search results belong to (trimmed); undefined while it has not answered. */
  answeredFor?: string;
  isError: boolean;
  data?: readonly PersonResult[];
}

export type AddressStep =
  | { kind: 'not-an-address' }
  /** Already a recipient: the field is only cleared. */
  | { kind: 'already-chosen' }
  /** The address of a person the search suggests: that person is chosen. */
  | { kind: 'suggested'; person: PersonResult }
  /** The search has not answered for this text yet: nothing is added. */
  | { kind: 'wait' }
  /** The search failed: it is asked again and the user told the check failed. */
  | { kind: 'search-failed' }
  /** The user's own address: there is no one to message. */
  | { kind: 'refused' }
  /** Nobody known: the service says whether an invitation would let them in. */
  | { kind: 'ask-service'; email: string };

export function addressStep(
  text: string,
  chosen: readonly DmRecipient[],
  search: SearchState,
  me: { id?: string; email?: string | null },
): AddressStep {
  const typed = text.trim().toLowerCase();
  if (!isEmailAddress(typed)) return { kind: 'not-an-address' };
  if (chosen.some((r) => r.email?.toLowerCase() === typed || r.id === `${PENDING_RECIPIENT_PREFIX}${typed}`)) return { kind: 'already-chosen' };
  if (search.answeredFor === undefined || search.answeredFor.toLowerCase() !== typed) return search.isError ? { kind: 'search-failed' } : { kind: 'wait' };
  if (me.email && me.email.toLowerCase() === typed) return { kind: 'refused' };
  const person = (search.data ?? []).find((p) => p.email?.toLowerCase() === typed);
  if (person && person.userId === me.id) return { kind: 'refused' };
  if (person) return { kind: 'suggested', person };
  return { kind: 'ask-service', email: typed };
}

/** A person needs the service's word before being chosen unless the workspace check said they are a member. */
export function needsMessagingCheck(userId: string, membership: Readonly<Record<string, { isMember: boolean }>> | undefined): boolean {
  return membership?.[userId]?.isMember !== true;
}

/** The member-add preview's verdict on one address, as the landing direct message would add them. */
export interface PreviewEntry {
  email?: string | null;
  userId?: string | null;
  status?: string | null;
}

/**
 * A chosen person outside the known members can be messaged when the preview would add or invite them; anything
 * else (already there, already invited, not valid, not mentioned) means they can't be messaged here.
 */
export function personVerdict(entry: PreviewEntry | undefined): 'allowed' | 'refused' {
  return entry?.status === 'will_add' || entry?.status === 'will_invite' ? 'allowed' : 'refused';
}

/**
 * A typed address nobody suggested becomes a pending invitee only when an invitation would grant something: the
 * address of a known member (the preview would add them, not invite them) or one already invited is refused.
 */
export function addressVerdict(entry: PreviewEntry | undefined): 'pending' | 'refused' {
  return entry?.status === 'will_invite' ? 'pending' : 'refused';
}
