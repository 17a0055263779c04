import { useSyncExternalStore } from 'react';

// The people chosen in the "To:" field of a new direct message, kept per landing room so that leaving and coming
// back shows them again. Memory only: a reload starts an empty selection.

export const MAX_DM_RECIPIENTS = 9;
export const PENDING_RECIPIENT_PREFIX = 'pending:';

export interface DmRecipient {
  /** A user id, or "pending:" + the address for someone who will be invited. */
  id: string;
  name: string;
  email?: string;
}

export const isPendingRecipient = (recipient: Pick<DmRecipient, 'id'>): boolean => recipient.id.startsWith(PENDING_RECIPIENT_PREFIX);
export const pendingRecipient = (email: string): DmRecipient => ({ id: `${PENDING_RECIPIENT_PREFIX}${email}`, name: email, email });

const EMPTY: readonly DmRecipient[] = Object.freeze([]);
const byRoom = new Map<string, readonly DmRecipient[]>();
const listeners = new Set<() => void>();
const emit = () => listeners.forEach((listener) => listener());

export function getDmRecipients(roomId: string | null | undefined): readonly DmRecipient[] {
  return (roomId && byRoom.get(roomId)) || EMPTY;
}

/** Keeps at most nine, each id once, in the order chosen. */
export function setDmRecipients(roomId: string, recipients: readonly DmRecipient[]): void {
  const seen = new Set<string>();
  const next = recipients.filter((r) => r.id && !seen.has(r.id) && (seen.add(r.id), true)).slice(0, MAX_DM_RECIPIENTS);
  if (next.length === 0) byRoom.delete(roomId);
  else byRoom.set(roomId, Object.freeze(next));
  emit();
}

/** Forgets every selection (leaving for another room starts afresh). */
export function clearDmRecipients(roomId?: string): void {
  if (roomId) byRoom.delete(roomId);
  else byRoom.clear();
  emit();
}

function subscribe(listener: () => void) {
  listeners.add(listener);
  return () => listeners.delete(listener);
}

export function useDmRecipients(roomId: string | null | undefined): readonly DmRecipient[] {
  return useSyncExternalStore(subscribe, () => getDmRecipients(roomId), () => EMPTY);
}

/** The user ids a send to a new direct message carries (pending invitees travel as their "pending:" ids). */
export function dmUserIdsOf(recipients: readonly DmRecipient[]): string[] {
  return recipients.map((r) => r.id);
}
