import { API_LOGOUT_REQUESTS } from '@/lib/api';

import type { LogoutRequest } from './types';

// Why a session ends, where it was ended and by whom: every logout names itself from these tables.

export const LOGOUT_REASONS = {
  ApiTokenRejected: API_LOGOUT_REQUESTS.tokenRejected.reason,
  ApiTokenExpired: API_LOGOUT_REQUESTS.tokenExpired.reason,
  UserSignOut: 'user_sign_out',
  AccountDeleted: 'account_deleted',
  AccountRestricted: 'account_restricted',
  AccountRemoved: 'account_removed',
  CancelAddAccount: 'cancel_add_account',
  ErrorRecovery: 'error_recovery',
  IssuerCleanup: 'issuer_cleanup',
  StorageUnreadable: 'storage_unreadable',
  LegacyUserId: 'legacy_user_id',
  // A failed token refresh, told apart by the failure.
  RefreshRejected: 'refresh_rejected',
  MissingCredentials: 'missing_credentials',
  TransportFailure: 'transport_failure',
  Unknown: 'unknown',
} as const;
export type LogoutReason = (typeof LOGOUT_REASONS)[keyof typeof LOGOUT_REASONS];

export const LOGOUT_SOURCES = {
  ApiResponse: API_LOGOUT_REQUESTS.tokenRejected.source,
  ProfileMenu: 'profile_menu',
  AccountRemoval: 'account_removal',
  VerifyEmail: 'verify_email',
  AccountDeleted: 'account_deleted',
  AccountRestricted: 'account_restricted',
  AccountSync: 'account_sync',
  CancelAddAccount: 'cancel_add_account',
  ErrorScreen: 'error_screen',
  IssuerCleanup: 'issuer_cleanup',
  UserInit: 'user_init',
  DesktopRefresh: 'desktop_refresh',
  WebRefresh: 'web_refresh',
  ForcedRefresh: 'forced_refresh',
  Startup: 'startup',
} as const;
export type LogoutSource = (typeof LOGOUT_SOURCES)[keyof typeof LOGOUT_SOURCES];

export const LOGOUT_INITIATORS = {
  User: 'user',
  System: API_LOGOUT_REQUESTS.tokenRejected.initiator,
} as const;
export type LogoutInitiator = (typeof LOGOUT_INITIATORS)[keyof typeof LOGOUT_INITIATORS];

/** Where a token refresh failed. */
export type RefreshFailureSource =
  | typeof LOGOUT_SOURCES.DesktopRefresh
  | typeof LOGOUT_SOURCES.WebRefresh
  | typeof LOGOUT_SOURCES.ForcedRefresh
  | typeof LOGOUT_SOURCES.Startup;

const { User, System } = LOGOUT_INITIATORS;

// Every place that ends a session names itself with one of these.
export const LOGOUT_REQUESTS = {
  apiTokenRejected: API_LOGOUT_REQUESTS.tokenRejected,
  apiTokenExpired: API_LOGOUT_REQUESTS.tokenExpired,
  profileMenuSignOut: { reason: LOGOUT_REASONS.UserSignOut, source: LOGOUT_SOURCES.ProfileMenu, initiator: User },
  accountRemoval: { reason: LOGOUT_REASONS.UserSignOut, source: LOGOUT_SOURCES.AccountRemoval, initiator: User },
  verifyEmailSignOut: { reason: LOGOUT_REASONS.UserSignOut, source: LOGOUT_SOURCES.VerifyEmail, initiator: User },
  accountDeleted: { reason: LOGOUT_REASONS.AccountDeleted, source: LOGOUT_SOURCES.AccountDeleted, initiator: User },
  accountRestricted: { reason: LOGOUT_REASONS.AccountRestricted, source: LOGOUT_SOURCES.AccountRestricted, initiator: User },
  accountRemoved: { reason: LOGOUT_REASONS.AccountRemoved, source: LOGOUT_SOURCES.AccountSync, initiator: System },
  cancelAddAccount: { reason: LOGOUT_REASONS.CancelAddAccount, source: LOGOUT_SOURCES.CancelAddAccount, initiator: User },
  errorRecovery: { reason: LOGOUT_REASONS.ErrorRecovery, source: LOGOUT_SOURCES.ErrorScreen, initiator: User },
  issuerCleanup: { reason: LOGOUT_REASONS.IssuerCleanup, source: LOGOUT_SOURCES.IssuerCleanup, initiator: System },
  storageUnreadable: { reason: LOGOUT_REASONS.StorageUnreadable, source: LOGOUT_SOURCES.IssuerCleanup, initiator: System },
  legacyUserId: { reason: LOGOUT_REASONS.LegacyUserId, source: LOGOUT_SOURCES.UserInit, initiator: System },
} as const satisfies Record<string, LogoutRequest>;

export type LogoutKind = keyof typeof LOGOUT_REQUESTS;

/** A fresh request object: telemetry tells repeated reports of one request apart by identity. */
export function logoutRequest(kind: LogoutKind, error?: unknown): LogoutRequest {
  return error === undefined ? { ...LOGOUT_REQUESTS[kind] } : { ...LOGOUT_REQUESTS[kind], error };
}
