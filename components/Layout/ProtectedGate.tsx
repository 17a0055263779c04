import { Redirect, usePathname, useRootNavigationState } from 'expo-router';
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

interface NavigationRoute {
  name: string;
  params?: object;
  state?: NavigationStateLike;
}
interface NavigationStateLike {
  index?: number;
  routes: NavigationRoute[];
}

// Keys by which the navigation library nests a route (beside `screen`) that its navigator has not mounted yet.
const NESTING_KEYS = new Set(['screen', 'params', 'initial', 'path', 'state', 'merge', 'pop']);

/** The address of the route the navigation state is going to, also when the navigators below the gate have not
 * mounted yet (their route then sits in the parent's params as screen and params). Undefined when a dynamic
 * segment has no value, as in a pre-rendered page before the router has read its address. */
export function hrefOfNavigationState(state: NavigationStateLike | undefined): string | undefined {
  if (!state?.routes?.length) return undefined;
  const names: string[] = [];
  const params = new Map<string, unknown>();
  let route: NavigationRoute | undefined = state.routes[state.index ?? state.routes.length - 1];
  for (let depth = 0; route && depth < 32; depth += 1) {
    const own = (route.params ?? {}) as Record<string, unknown>;
    const nests = typeof own.screen === 'string';
    for (const [key, value] of Object.entries(own)) if (!(nests && NESTING_KEYS.has(key)) && value !== undefined) params.set(key, value);
    names.push(...route.name.split('/'));
    if (route.state?.routes?.length) route = route.state.routes[route.state.index ?? route.state.routes.length - 1];
    else if (nests) route = { name: own.screen as string, params: (own.params ?? {}) as object };
    else route = undefined;
  }
  const path: string[] = [];
  for (const name of names) {
    // Groups, index screens and the router's own root ("__root") take no part of the address.
    if (name === '' || name === 'index' || name.startsWith('__') || /^\(.*\)$/.test(name)) continue;
    const dynamic = /^\[(\.\.\.)?([^\]]+)\]$/.exec(name);
    if (!dynamic) {
      path.push(name);
      continue;
    }
    const value = params.get(dynamic[2]);
    params.delete(dynamic[2]);
    const parts = Array.isArray(value) ? value.map(String) : value === undefined || value === '' ? [] : [String(value)];
    if (parts.length === 0) return undefined;
    path.push(...parts.map((part) => encodeURIComponent(part)));
  }
  const query = new URLSearchParams();
  for (const [key, value] of params) {
    if (Array.isArray(value)) value.forEach((v) => query.append(key, String(v)));
    else if (typeof value === 'string' || typeof value === 'number' || typeof value === 'boolean') query.append(key, String(value));
  }
  const search = query.toString();
  return `/${path.join('/')}${search ? `?${search}` : ''}`;
}

/** Pathname and query of the route being gated: where the router is going (on a client-side navigation the
 * address bar still shows the page being left), else the address bar. */
export function gatedRoute(routerHref: string | undefined, address: { pathname: string; search: string } | undefined): { pathname: string; search: string } {
  if (routerHref !== undefined) {
    const at = routerHref.indexOf('?');
    return at < 0 ? { pathname: routerHref, search: '' } : { pathname: routerHref.slice(0, at), search: routerHref.slice(at) };
  }
  return address ?? { pathname: '/', search: '' };
}

function useGatedRoute(): { pathname: string; search: string } {
  const state = useRootNavigationState() as NavigationStateLike | undefined;
  // Re-rendered with the route: the root state alone may be memoised across nested changes.
  usePathname();
  const address = typeof window !== 'undefined' ? { pathname: window.location.pathname, search: window.location.search } : undefined;
  return gatedRoute(hrefOfNavigationState(state), address);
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
