import { useEffect, useState } from 'react';

import type { ResolvedInvitation } from '@/lib/workspaces';

export type { ResolvedInvitation };

export type InviteResolver = (token: string) => Promise<ResolvedInvitation | null>;

export const INVITE_RETRIES = 3;
export const INVITE_FIRST_WAIT_MS = 1000;
export const INVITE_GIVE_UP_MS = 15000;

// At most four calls, 1000, 3000 and 9000 ms apart; a failure that persists ends with no invitation.
export function useResolvedInvite(token: string | null | undefined, resolve: InviteResolver): { resolved: ResolvedInvitation | null; isResolving: boolean } {
  const [held, setHeld] = useState<{ token: string; outcome: ResolvedInvitation | null } | null>(null);

  useEffect(() => {
    if (!token) return;
    let live = true;
    let timer: ReturnType<typeof setTimeout> | undefined;
    const started = Date.now();
    const attempt = (retriesLeft: number, wait: number) => {
      resolve(token).then(
        (outcome) => {
          if (live) setHeld({ token, outcome: outcome ?? null });
        },
        () => {
          if (!live) return;
          if (retriesLeft <= 0 || Date.now() - started + wait >= INVITE_GIVE_UP_MS) {
            setHeld({ token, outcome: null });
            return;
          }
          timer = setTimeout(() => attempt(retriesLeft - 1, wait * 3), wait);
        },
      );
    };
    attempt(INVITE_RETRIES, INVITE_FIRST_WAIT_MS);
    return () => {
      live = false;
      if (timer) clearTimeout(timer);
    };
  }, [token, resolve]);

  if (!token) return { resolved: null, isResolving: false };
  const mine = held?.token === token ? held : null;
  return { resolved: mine?.outcome ?? null, isResolving: !mine };
}

// The invitation the protected layout holds on to while a visitor of "/join?token=…" gets through the account
// gates: its token and the route to come back to. Memory only; the tab's attempts live in session storage.
export interface GatedInvite {
  token: string;
  route: string;
}

let remembered: GatedInvite | null = null;

/** The invitation a route names: "/join" (also written with its group) and a "token" query parameter. */
export function gatedInviteOfRoute(route: string | null | undefined): GatedInvite | null {
  // Only a path on this origin: "//host/join" is another site's address.
  if (!route || !route.startsWith('/') || route.startsWith('//')) return null;
  let url: URL;
  try {
    url = new URL(route, 'http://local');
  } catch {
    return null;
  }
  if (url.pathname !== '/join' && url.pathname !== '/(protected)/join') return null;
  const token = url.searchParams.get('token');
  return token ? { token, route } : null;
}

export function rememberGatedInvite(invite: GatedInvite): void {
  remembered = { ...invite };
}

export function gatedInvite(): GatedInvite | null {
  return remembered ? { ...remembered } : null;
}

export function forgetGatedInvite(): void {
  remembered = null;
}
