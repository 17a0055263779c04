import type { IdentityUser } from '@/lib/identity';

// One signed-in profile of this browser or installation, an element of the shared item "multiAccounts".
export interface StoredAccount {
  id: string;
  user: IdentityUser;
  internalUser?: Record<string, unknown> & { id: string };
  lastUsed: number;
  cookieBacked?: boolean;
  availability?: string;
}

export type LogoutInitiator = 'user' | 'system';

export interface LogoutRequest {
  reason: string;
  source: string;
  initiator: LogoutInitiator;
  error?: unknown;
}
