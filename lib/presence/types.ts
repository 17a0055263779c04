import { HEARTBEAT_LAST_AT_PREFIX } from '@/lib/storage';

export type EAvailabilitySetting = 'AUTO' | 'OFFLINE';
export type EAvailability = 'ONLINE' | 'OFFLINE';

export interface UserState {
  availabilitySetting: EAvailabilitySetting;
  availability: EAvailability;
  lastSeenAt: string | null;
  [key: string]: unknown;
}

export interface MemberState extends UserState {
  userId: string;
}

export interface UserStatus {
  statusId: string;
  statusText: string;
  emojiUnicode: string | null;
  emojiWorkspaceId: string | null;
  emojiName: string | null;
  emojiVersionToken: string | null;
  startsAt: string | null;
  endsAt: string | null;
  timezone: string;
  savedAt?: string;
}

export interface OwnerView {
  serverNow: string;
  status: UserStatus | null;
  statuses: UserStatus[];
  nextTransitionAt: string | null;
}

export interface OthersStatuses {
  serverNow: string;
  userStatuses: { userId: string; status: UserStatus | null; nextTransitionAt: string | null }[];
}

export const HEARTBEAT_INTERVAL_MS = 300000;
export const PRESENCE_BATCH = 100;
export const heartbeatStorageKey = (accountId: string) => HEARTBEAT_LAST_AT_PREFIX + accountId;
