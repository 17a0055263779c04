import React, { createContext, useContext, type ReactNode } from 'react';

// The message list's visit of one conversation, as the mark-unread actions need it: they claim the visit before they
// move the read position back, and either commit the restored position or release the claim.

export interface UnreadVisit {
  roomId: string;
  threadRootId?: string;
  /** Claims the visit for a restore; false when one is already pending. */
  beginRestore(): boolean;
  /** Releases a claim that did not succeed. */
  abandonRestore(): void;
  /** The restored position becomes the visit's initial one; automatic writing stops for this visit. */
  commitRestore(lastReadMessageId: string | null): void;
}

const UnreadVisitContext = createContext<UnreadVisit | null>(null);

export function UnreadVisitProvider({ value, children }: { value: UnreadVisit | null; children: ReactNode }) {
  return <UnreadVisitContext.Provider value={value}>{children}</UnreadVisitContext.Provider>;
}

/** The visit of the message list around the caller; null outside one. */
export function useUnreadVisit(): UnreadVisit | null {
  return useContext(UnreadVisitContext);
}
