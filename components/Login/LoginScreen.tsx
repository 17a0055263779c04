import { Redirect, useLocalSearchParams, useRouter } from 'expo-router';
import React, { useEffect, useRef, useState } from 'react';
import { ScrollView, View } from 'react-native';

import { PageTitle } from '@/components/frame/PageTitle';
import { Loader } from '@/components/kit';
import {
  rememberAuthErrorReturnRoute,
  useAuthContext,
  useAuthRedirect,
  markLoginReplay,
  safeReturnTo,
  inDesktopShell,
} from '@/lib/identity';
import { t } from '@/lib/i18n';
import { COMPOSE_ROUTE } from '@/lib/routes';
import { useTheme, space } from '@/lib/theme';
import { resolveInviteShared } from '@/lib/workspaces';

import { inviteRedemptionAttempted, markInviteRedemptionAttempted, workspaceTokenFromReturnTo } from './invites';
import { AppDownloadLink } from './LandingDownloads';
import { SignInCard } from './SignInCard';

const param = (v: string | string[] | undefined) => (typeof v === 'string' && v !== '' ? v : undefined);
const sameEmail = (a?: string | null, b?: string | null) => !!a && !!b && a.trim().toLowerCase() === b.trim().toLowerCase();

function FullLoader({ title }: { title: string }) {
  return (
    <>
      <PageTitle name={title} />
      <Loader size="large" />
    </>
  );
}

function goToErrorScreen(): string {
  if (typeof window !== 'undefined') rememberAuthErrorReturnRoute(window.location.pathname, window.location.search, window.location.hash);
  return '/error';
}

function urlMovedOn(): string | undefined {
  if (typeof window === 'undefined' || window.location.pathname === '/login') return undefined;
  return window.location.pathname + window.location.search + window.location.hash;
}

function removeInviteFromUrl() {
  if (typeof window === 'undefined') return;
  const url = new URL(window.location.href);
  url.searchParams.delete('invite');
  window.history.replaceState(window.history.state, '', url.pathname + url.search + url.hash);
}

/** The "/login" route: signed-out people sign in here; signed-in ones are sent on. */
export function LoginScreen() {
  const auth = useAuthContext();
  const completingRedirect = useAuthRedirect();
  const router = useRouter();
  const theme = useTheme();
  const params = useLocalSearchParams<{ token?: string; returnTo?: string; return_to?: string; invite?: string; screen?: string }>();
  // The cookie sign-in comes back with its own "return_to" (and may already have put the page's URL there).
  const givenReturn = param(params.returnTo) ?? param(params.return_to) ?? urlMovedOn();
  const returnTo = givenReturn ? safeReturnTo(givenReturn) : undefined;
  const invite = param(params.invite);
  const token = param(params.token);
  const loginOnly = param(params.screen) === 'login';
  const workspaceToken = workspaceTokenFromReturnTo(returnTo);
  const [autoStarting, setAutoStarting] = useState(false);
  const started = useRef(false);
  const desktop = inDesktopShell();
  const title = t('login.pageTitle', 'Login to continue');

  // Signed in: send the person on (invitations first).
  useEffect(() => {
    if (!auth.isAuthenticated || completingRedirect || started.current) return;
    if (invite) {
      if (!auth.isInitialized && !auth.isEmailUnverified) return;
      started.current = true;
      void (async () => {
        try {
          const resolved = await resolveInviteShared(invite);
          const destination = safeReturnTo(resolved?.destination ?? returnTo ?? COMPOSE_ROUTE);
          if (resolved?.email && !sameEmail(resolved.email, auth.user?.email)) {
            const options = { addAccount: true, loginHint: resolved.email, inviteToken: invite, returnTo: destination };
            if (loginOnly) await auth.login(options);
            else await auth.signUp(options);
          } else if (auth.isEmailUnverified) await auth.login({ inviteToken: invite, returnTo: destination });
          else router.replace(destination as never);
        } catch {
          if (auth.isEmailUnverified) await auth.login({ inviteToken: invite });
          else router.replace(COMPOSE_ROUTE as never);
        }
      })();
      return;
    }
    started.current = true;
    if (returnTo) {
      markLoginReplay(returnTo);
      router.replace(returnTo as never);
    } else if (token) router.replace(`/join?token=${encodeURIComponent(token)}` as never);
    else router.replace(COMPOSE_ROUTE as never);
  }, [auth, completingRedirect, invite, loginOnly, returnTo, router, token]);

  // Signed out with an invitation or a workspace token: start the sign-in straight away.
  useEffect(() => {
    if (auth.isAuthenticated || auth.isLoading || desktop || started.current) return;
    if (invite && !loginOnly) {
      started.current = true;
      // eslint-disable-next-line react-hooks/set-state-in-effect -- the loader covers the redirect that starts here
      setAutoStarting(true);
      removeInviteFromUrl();
      void (async () => {
        try {
          const resolved = await resolveInviteShared(invite);
          if (!resolved) throw new Error('invitation not found');
          await auth.signUp({ loginHint: resolved.email, inviteToken: invite, returnTo: safeReturnTo(resolved.destination ?? returnTo ?? '/') });
        } catch {
          setAutoStarting(false);
        }
      })();
    } else if (workspaceToken && !inviteRedemptionAttempted(workspaceToken)) {
      started.current = true;
      markInviteRedemptionAttempted(workspaceToken);
      setAutoStarting(true);
      void (async () => {
        try {
          const resolved = await resolveInviteShared(workspaceToken);
          const options = { loginHint: resolved?.email, inviteToken: workspaceToken, returnTo };
          if (resolved && resolved.hasAccount === false) await auth.signUp(options);
          else await auth.login(options);
        } catch {
          setAutoStarting(false);
        }
      })();
    }
  }, [auth, desktop, invite, loginOnly, returnTo, workspaceToken]);

  if (auth.isLoading || autoStarting || completingRedirect || auth.isAuthenticated) return <FullLoader title={title} />;
  if (auth.error || auth.networkError) return <Redirect href={goToErrorScreen() as never} />;

  return (
    <ScrollView style={{ flex: 1, backgroundColor: theme.panel.main }} contentContainerStyle={{ flexGrow: 1, justifyContent: 'center', padding: space(6), gap: space(8) }}>
      <PageTitle name={title} />
      <View style={{ alignItems: 'center' }}>
        <SignInCard returnTo={returnTo} inviteToken={invite} loginOnly={loginOnly} workspaceToken={workspaceToken ?? token} />
      </View>
      {desktop ? null : <AppDownloadLink />}
    </ScrollView>
  );
}
