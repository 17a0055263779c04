import type { LogoutRequest } from './types';

// Every place that ends a session names itself with one of these.
export const LOGOUT_REQUESTS = {
  apiTokenRejected: { reason: 'api_token_rejected', source: 'api_response', initiator: 'system' },
  apiTokenExpired: { reason: 'api_token_expired', source: 'api_response', initiator: 'system' },
  profileMenuSignOut: { reason: 'user_sign_out', source: 'profile_menu', initiator: 'user' },
  accountRemoval: { reason: 'user_sign_out', source: 'account_removal', initiator: 'user' },
  verifyEmailSignOut: { reason: 'user_sign_out', source: 'verify_email', initiator: 'user' },
  accountDeleted: { reason: 'account_deleted', source: 'account_deleted', initiator: 'user' },
  accountRestricted: { reason: 'account_restricted', source: 'account_restricted', initiator: 'user' },
  accountRemoved: { reason: 'account_removed', source: 'account_sync', initiator: 'system' },
  cancelAddAccount: { reason: 'cancel_add_account', source: 'cancel_add_account', initiator: 'user' },
  errorRecovery: { reason: 'error_recovery', source: 'error_screen', initiator: 'user' },
  issuerCleanup: { reason: 'issuer_cleanup', source: 'issuer_cleanup', initiator: 'system' },
  storageUnreadable: { reason: 'storage_unreadable', source: 'issuer_cleanup', initiator: 'system' },
  legacyUserId: { reason: 'legacy_user_id', source: 'user_init', initiator: 'system' },
} as const satisfies Record<string, LogoutRequest>;

/** A fresh request object: telemetry tells repeated reports of one request apart by identity. */
export function logoutRequest(kind: keyof typeof LOGOUT_REQUESTS, error?: unknown): LogoutRequest {
  return error === undefined ? { ...LOGOUT_REQUESTS[kind] } : { ...LOGOUT_REQUESTS[kind], error };
}
