import { Redirect, usePathname, useGlobalSearchParams, useSegments } from 'expo-router';
import React, { useEffect, type ReactNode } from 'react';
import { View } from 'react-native';

import { AccountDeletedScreen, AccountRestrictedScreen } from '@/components/Gates/AccountGateScreens';
import { VerifyEmailScreen } from '@/components/Gates/VerifyEmailScreen';
import { forgetGatedInvite, gatedInvite, gatedInviteOfRoute, rememberGatedInvite } from '@/components/Gates/useResolvedInvite';
import { AuthErrorScreen } from '@/components/Login/AuthErrorScreen';
import { Loader } from '@/components/kit';
import { routeWithoutAuthParams, useAuthContext, inDesktopShell } from '@/lib/identity';
import { t } from '@/lib/i18n';
import { UserStore } from '@/lib/storage';
import { schedulePreloadHotRouteBundles, schedulePreloadMarkdownParser } from '@/lib/routes';
import { useTheme } from '@/lib/theme';

function Spinner({ message }: { message?: string }) {
  return <Loader size="large" message={message} />;
}

/** Where a signed-out visitor of a protected page is sent: the login page, told where to come back to. */
export function loginRedirectFor(pathname: string, search: string, desktop: boolean): string {
  if (desktop) return pathname && pathname !== '/' ? `/login?returnTo=${encodeURIComponent(pathname + search)}` : '/login';
  return `/login?returnTo=${encodeURIComponent(routeWithoutAuthParams(pathname, search))}`;
}

/** The query of the route the router is on: its search parameters without those its path segments name. */
export function routeQueryOf(params: Record<string, string | string[] | undefined>, segments: readonly string[]): string {
  const named = new Set(segments.map((s) => /^\[(?:\.\.\.)?([^\]]+)\]$/.exec(s)?.[1]).filter((n): n is string => !!n));
  const query = new URLSearchParams();
  for (const [k, v] of Object.entries(params)) {
    if (named.has(k)) continue;
    if (typeof v === 'string') query.append(k, v);
    else if (Array.isArray(v)) v.forEach((item) => query.append(k, item));
  }
  const text = query.toString();
  return text ? `?${text}` : '';
}

/** Pathname and query of the route being gated. A pre-rendered page can render before the router knows its
 * dynamic segments (the path still reads "[roomId]"); then the address bar holds the route. Otherwise the router
 * leads: on a client-side navigation the address bar still shows the page being left. */
export function gatedRoute(
  router: { pathname: string; query: string },
  address: { pathname: string; search: string } | undefined,
): { pathname: string; search: string } {
  if (address && (router.pathname.includes('[') || router.pathname === address.pathname)) return address;
  return { pathname: router.pathname, search: router.query };
}

function useGatedRoute(): { pathname: string; search: string } {
  const pathname = usePathname();
  const params = useGlobalSearchParams();
  const segments = useSegments();
  const address = typeof window !== 'undefined' ? { pathname: window.location.pathname, search: window.location.search } : undefined;
  return gatedRoute({ pathname, query: routeQueryOf(params, segments) }, address);
}

export function ProtectedGate({ children }: { children?: ReactNode }) {
  const auth = useAuthContext();
  const theme = useTheme();
  const route = useGatedRoute();
  let content: ReactNode;
  if (auth.isLoading && !auth.isAuthenticated) content = <Spinner />;
  else if (auth.error) content = <AuthErrorScreen />;
  else if (!auth.isAuthenticated) {
    // A signed-out visitor starts over: an invitation comes back with the login's return route if it matters.
    forgetGatedInvite();
    content = <Redirect href={loginRedirectFor(route.pathname, route.search, inDesktopShell()) as never} />;
  }
  else content = <InnerGate key={auth.activeAccountId ?? 'none'}>{children}</InnerGate>;
  return <View style={{ flex: 1, backgroundColor: theme.panel.main }}>{content}</View>;
}

/** The current route with its query: the address bar in a browser, the router's location elsewhere. */
function useCurrentRoute(): string {
  const { pathname, search } = useGatedRoute();
  return pathname + search;
}

function storedUserUnverified(): boolean {
  try {
    return UserStore.getItem()?.emailVerified === false;
  } catch {
    return false;
  }
}

function InnerGate({ children }: { children?: ReactNode }) {
  const auth = useAuthContext();
  const route = useCurrentRoute();
  useEffect(() => {
    const cancelHot = schedulePreloadHotRouteBundles();
    const cancelMarkdown = schedulePreloadMarkdownParser();
    return () => {
      cancelHot();
      cancelMarkdown();
    };
  }, []);

  // The invitation in force: the one this route names, else one remembered on the way through the gates.
  const named = gatedInviteOfRoute(route);
  if (named) rememberGatedInvite(named);
  const invite = named ?? gatedInvite();
  const verifyEmail = () => <VerifyEmailScreen workspaceToken={invite?.token} returnTo={invite?.route ?? route} />;

  if (auth.networkError || auth.initError) return <AuthErrorScreen />;
  if (auth.isEmailUnverified) return verifyEmail();
  if (!auth.isInitialized) return <Spinner />;
  if (auth.isSwitchingAccount) return <Spinner message={t('auth.switchingAccount', 'Switching account...')} />;
  if (auth.accountRestriction) return <AccountRestrictedScreen restriction={auth.accountRestriction} />;
  if (auth.isAccountDeleted) return <AccountDeletedScreen />;
  if (storedUserUnverified()) return verifyEmail();
  return <Application>{children}</Application>;
}

/** The application proper: past every gate, so a remembered invitation has done its part. */
function Application({ children }: { children?: ReactNode }) {
  forgetGatedInvite();
  return <>{children}</>;
}
