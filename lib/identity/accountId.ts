import { identityIssuer } from './config';

// An account is named by its issuer and its subject, so the same subject at two issuers never mixes.

export interface IdentityUser {
  sub?: string;
  iss?: string;
  name?: string;
  email?: string;
  emailVerified?: boolean;
  picture?: string;
  externalId?: string;
  [key: string]: unknown;
}

export function accountIdFor(issuer: string, subject: string): string {
  return `${issuer}|${subject}`;
}

export function getAccountIdFromUser(user: IdentityUser | null | undefined, issuer = identityIssuer()): string | undefined {
  if (!user?.sub) return undefined;
  return accountIdFor(user.iss ?? issuer, user.sub);
}

export function subjectOfAccountId(accountId: string): string {
  const bar = accountId.lastIndexOf('|');
  return bar < 0 ? accountId : accountId.slice(bar + 1);
}
