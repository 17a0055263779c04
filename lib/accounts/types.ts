import type { IdentityUser } from '@/lib/identity';

import type { LogoutInitiator, LogoutReason, LogoutSource } from './requests';

// One signed-in profile of this browser or installation, an element of the shared item "multiAccounts".
export interface StoredAccount {
  id: string;
  user: IdentityUser;
  internalUser?: Record<string, unknown> & { id: string };
  lastUsed: number;
  cookieBacked?: boolean;
  availability?: string;
}

export interface LogoutRequest {
  reason: LogoutReason;
  source: LogoutSource;
  initiator: LogoutInitiator;
  error?: unknown;
}
