import type { Message } from '@/lib/messages';

// A parsed reply holds a string of its own for every value it carries, so a long history keeps thousands of
// copies of the same room id, author id, name and address. The first one seen is kept and every repeat points at it.

/** Fields whose values repeat from message to message. */
export const SHARED_MESSAGE_FIELDS = ['channelId', 'workspaceId', 'userId', 'userName', 'userEmail', 'threadRootId', 'threadRootUserId'] as const;

/** Enough for the rooms, people and threads of a long session; past it the table starts again. */
export const SHARED_STRINGS_MAX = 4096;

const shared = new Map<string, string>();

/** The one string held for this value. */
export function sharedString(value: string): string {
  const held = shared.get(value);
  if (held !== undefined) return held;
  if (shared.size >= SHARED_STRINGS_MAX) shared.clear();
  shared.set(value, value);
  return value;
}

/** Points the repeated fields of freshly parsed messages at the strings already held; values stay as they are. */
export function shareRepeatedStrings(messages: readonly Message[]): void {
  for (const message of messages) {
    if (!message || typeof message !== 'object' || Object.isFrozen(message)) continue;
    const record = message as Record<string, unknown>;
    for (const field of SHARED_MESSAGE_FIELDS) {
      const value = record[field];
      if (typeof value === 'string') record[field] = sharedString(value);
    }
  }
}

/** How many values are held (for tests). */
export const sharedStringCount = (): number => shared.size;
