import { Redirect } from 'expo-router';
import React, { lazy, Suspense, useSyncExternalStore } from 'react';

import { PageTitle } from '@/components/frame/PageTitle';
import { Loader } from '@/components/kit';
import { rememberAuthErrorReturnRoute, useAuthContext } from '@/lib/identity';
import { t } from '@/lib/i18n';
import { currentClientKind, HOME_ROUTE, LOGIN_ROUTE } from '@/lib/routes';

const LandingPage = lazy(() => import('./WebLandingScreen'));
const noSubscription = () => () => undefined;

/** "/": the landing page for a signed-out browser visitor; everyone else is sent on. */
export function IndexScreen() {
  const auth = useAuthContext();
  const hydrated = useSyncExternalStore(noSubscription, () => true, () => false);
  if (!hydrated || auth.isLoading) return <Loader size="large" />;
  if (auth.error || auth.networkError) {
    if (typeof window !== 'undefined') rememberAuthErrorReturnRoute(window.location.pathname, window.location.search, window.location.hash);
    return <Redirect href="/error" />;
  }
  if (auth.isAuthenticated) return <Redirect href={HOME_ROUTE} />;
  if (currentClientKind() !== 'browser') return <Redirect href={LOGIN_ROUTE} />;
  return (
    <>
      <PageTitle name={t('landing.pageTitle', 'Your team and AI. One shared thread.')} />
      <Suspense fallback={<Loader size="large" />}>
        <LandingPage />
      </Suspense>
    </>
  );
}
