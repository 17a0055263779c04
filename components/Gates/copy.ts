import { isFetchError } from '@/lib/api';
import { RESTRICTION_CODES, type AccountRestriction } from '@/lib/identity';

export type Translate = (key: string, fallback: string) => string;

const PREFIX = 'contexts.auth.accountRestricted';

export function accountRestrictionCopy(translate: Translate, restriction: AccountRestriction | null | undefined): { title: string; body: string } {
  switch (restriction) {
    case 'email_not_allowed':
      return {
        title: translate(`${PREFIX}.emailTitle`, 'Use your work account'),
        body: translate(`${PREFIX}.emailBody`, 'This environment is restricted to approved company email addresses. Sign out and use your work account.'),
      };
    case 'waitlisted':
      return {
        title: translate(`${PREFIX}.waitlistedTitle`, "You're on the waitlist"),
        body: translate(`${PREFIX}.waitlistedBody`, "Your account is waiting for approval. We'll let you know when it's ready."),
      };
    default:
      return {
        title: translate(`${PREFIX}.disabledTitle`, 'Account disabled'),
        body: translate(`${PREFIX}.disabledBody`, 'This account has been disabled. Contact support if you think this is a mistake.'),
      };
  }
}

export function accountRestrictionFromError(error: unknown): AccountRestriction | null {
  if (!isFetchError(error) || !error.code) return null;
  return RESTRICTION_CODES[error.code] ?? null;
}

export function sameInvitedAddress(a: string | null | undefined, b: string | null | undefined): boolean {
  const left = a?.trim().toLowerCase();
  const right = b?.trim().toLowerCase();
  return !!left && !!right && left === right;
}
