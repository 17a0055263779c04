import type { ResolvedInvitation } from '@/lib/workspaces';
import { INVITE_REDEMPTION_ATTEMPTED_PREFIX, sessionText } from '@/lib/storage';

// The same record the account gates resolve.
export type ResolvedInvite = ResolvedInvitation;

function capitalise(role: string): string {
  return role.charAt(0).toUpperCase() + role.slice(1).toLowerCase();
}

type Translate = (key: string, fallback: string, values?: Record<string, string>) => string;

/** The lines the sign-in card shows for a resolved invitation. */
export function invitationLines(invite: ResolvedInvite, tr: Translate): string[] {
  const inviter = invite.inviterName?.trim();
  const team = invite.workspaceName?.trim();
  const lines: string[] = [];
  if (inviter && team) lines.push(tr('login.invite.inviterTeam', '{{inviter}} invited you to join {{team}}', { inviter, team }));
  else if (inviter) lines.push(tr('login.invite.inviter', '{{inviter}} invited you to join Corvessa', { inviter }));
  else if (team) lines.push(tr('login.invite.team', "You've been invited to join {{team}}", { team }));
  else lines.push(tr('login.invite.none', "You've been invited to join Corvessa"));
  if (invite.role) lines.push(tr('login.invite.role', 'Joining as {{role}}', { role: capitalise(invite.role) }));
  if (invite.email) lines.push(tr('login.invite.email', 'Continue as {{email}}', { email: invite.email }));
  return lines;
}

const TOKEN_PREFIX_LENGTH = 12;

export function inviteRedemptionAttempted(token: string): boolean {
  try {
    return sessionText.get(INVITE_REDEMPTION_ATTEMPTED_PREFIX + token.slice(0, TOKEN_PREFIX_LENGTH)) === '1';
  } catch {
    return false;
  }
}

export function markInviteRedemptionAttempted(token: string): void {
  try {
    sessionText.set(INVITE_REDEMPTION_ATTEMPTED_PREFIX + token.slice(0, TOKEN_PREFIX_LENGTH), '1');
  } catch {
    // per-tab memory lost: the token may be tried once more
  }
}

/** A workspace token carried inside a return route "/join?token=..." (also written with its groups). */
export function workspaceTokenFromReturnTo(returnTo: string | undefined): string | undefined {
  if (!returnTo) return undefined;
  try {
    const url = new URL(returnTo, 'http://local');
    if (url.pathname !== '/join' && url.pathname !== '/(protected)/join') return undefined;
    return url.searchParams.get('token') ?? undefined;
  } catch {
    return undefined;
  }
}
