import { useCallback, useEffect, useRef, useState, useSyncExternalStore } from 'react';
import { Alert, Platform } from 'react-native';

import { useConnectivity } from '@/lib/connectivity';
import { t } from '@/lib/i18n';
import { isDesktopLoginPending, subscribeToDesktopLogin } from '@/lib/desktop-flows';
import { useAuthActions, inDesktopShell, safeReturnTo, useIdentitySignInConfigured } from '@/lib/identity';
import { resolveInviteShared } from '@/lib/workspaces';

import type { ResolvedInvite } from './invites';

export type LoginMethod = 'google' | 'apple' | 'email';

export interface LoginActionsOptions {
  returnTo?: string;
  inviteToken?: string;
  loginOnly?: boolean;
  workspaceToken?: string;
}

function showFailure(message: string) {
  const title = t('login.failedTitle', 'Login Failed');
  if (Platform.OS === 'web' && typeof window !== 'undefined') window.alert(`${title}\n\n${message}`);
  else Alert.alert(title, message);
}

export function useLoginActions({ returnTo, inviteToken, loginOnly, workspaceToken }: LoginActionsOptions) {
  const auth = useAuthActions();
  const isOnline = useConnectivity() !== 'offline';
  const isConfigured = useIdentitySignInConfigured();
  const [activeMethod, setActiveMethod] = useState<LoginMethod | null>(null);
  const [resolved, setResolved] = useState<ResolvedInvite | null>(null);
  const resolvedFor = useRef<string | null>(null);
  const token = inviteToken ?? workspaceToken;
  const safeReturn = returnTo ? safeReturnTo(returnTo) : undefined;

  // A redirect away leaves the method marked; a page shown again from the browser's cache starts clean.
  useEffect(() => {
    if (typeof window === 'undefined') return;
    const onShow = (e: PageTransitionEvent) => {
      if (e.persisted) setActiveMethod(null);
    };
    window.addEventListener('pageshow', onShow);
    return () => window.removeEventListener('pageshow', onShow);
  }, []);

  const resolve = useCallback(async (): Promise<ResolvedInvite | null> => {
    if (!token) return null;
    if (resolvedFor.current === token) return resolved;
    const value = await resolveInviteShared(token).catch(() => null);
    resolvedFor.current = token;
    setResolved(value);
    return value;
  }, [resolved, token]);

  useEffect(() => {
    if (token) void resolve();
    // once per token
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [token]);

  const destinationOf = (invite: ResolvedInvite | null) => (invite?.destination ? safeReturnTo(invite.destination) : safeReturn);

  // Each press is one attempt; an attempt that ends after a newer one began, or after the card went away, leaves
  // the buttons alone.
  const attempt = useRef(0);
  useEffect(
    () => () => {
      attempt.current += 1;
    },
    [],
  );
  const desktopPending = useSyncExternalStore(subscribeToDesktopLogin, isDesktopLoginPending, () => false);

  const run = useCallback(
    async (method: LoginMethod, action: () => Promise<void>, failure: string) => {
      const mine = ++attempt.current;
      setActiveMethod(method);
      let failed = false;
      try {
        await action();
      } catch {
        failed = true;
      } finally {
        // In a browser a sign-in that went through leaves the page by redirect, and the method stays marked
        // until then. In the shell every ending of the browser sign-in comes back here: done, cancelled, timed
        // out or failed (the failure was already shown as a toast).
        if (mine === attempt.current && (failed || inDesktopShell())) setActiveMethod(null);
      }
      if (failed && mine === attempt.current) showFailure(failure);
    },
    [],
  );

  const signInWithGoogle = () =>
    run(
      'google',
      async () => {
        const invite = await resolve();
        await auth.loginWithGoogle({ returnTo: destinationOf(invite), inviteToken: token, loginHint: invite?.email });
      },
      t('login.googleFailed', 'Unable to log in with Google. Please try again.'),
    );

  const signInWithApple = () =>
    run(
      'apple',
      async () => {
        const invite = await resolve();
        await auth.loginWithApple({ returnTo: destinationOf(invite), inviteToken: token, loginHint: invite?.email });
      },
      t('login.appleFailed', 'Unable to log in with Apple. Please try again.'),
    );

  const signInWithEmail = () =>
    run(
      'email',
      async () => {
        const invite = await resolve();
        if (inviteToken) {
          if (invite && !loginOnly) await auth.signUp({ loginHint: invite.email, returnTo: destinationOf(invite), inviteToken });
          else await auth.login({ returnTo: destinationOf(invite), inviteToken, loginHint: invite?.email });
          return;
        }
        if (workspaceToken && invite && invite.hasAccount === false) {
          await auth.signUp({ loginHint: invite.email, returnTo: safeReturn, inviteToken: workspaceToken });
          return;
        }
        await auth.login({ returnTo: safeReturn, inviteToken: workspaceToken, loginHint: invite?.email });
      },
      t('login.emailFailed', 'Unable to log in. Please try again.'),
    );

  return {
    activeMethod,
    isOnline,
    isConfigured,
    isDisabled: activeMethod !== null || desktopPending || !isOnline || !isConfigured,
    resolved,
    signInWithGoogle,
    signInWithApple,
    signInWithEmail,
  };
}
