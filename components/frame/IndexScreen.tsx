import { Redirect } from 'expo-router';
import { lazy, Suspense, useSyncExternalStore } from 'react';

import { t } from '@/lib/i18n/shim';
import { HOME_ROUTE, LOGIN_ROUTE } from '@/lib/routes/constants';
import { currentClientKind, decideIndexRoute, useSignInStatus } from '@/lib/routes/signInState';

import { FullScreenSpinner } from './FullScreenSpinner';
import { PageTitle } from './PageTitle';
import { ScreenPlaceholder } from './ScreenPlaceholder';

const WebLandingScreen = lazy(() => import('./WebLandingScreen'));

const noSubscription = () => () => {};
const isClient = () => true;
const isServer = () => false;

export function IndexScreen() {
  const status = useSignInStatus();
  // The static page is the spinner; where to go is decided in the page, where the client kind is known.
  const hydrated = useSyncExternalStore(noSubscription, isClient, isServer);
  if (!hydrated) return <FullScreenSpinner />;

  switch (decideIndexRoute(status, currentClientKind())) {
    case 'spinner':
      return <FullScreenSpinner />;
    case 'signInError':
      return <ScreenPlaceholder titleKey="identity.signInError.title" title="We couldn't sign you in" />;
    case 'home':
      return <Redirect href={HOME_ROUTE} />;
    case 'login':
      return <Redirect href={LOGIN_ROUTE} />;
    case 'landing':
      return (
        <>
          <PageTitle name={t('landing.pageTitle', 'Your team and AI. One shared thread.')} />
          <Suspense fallback={<FullScreenSpinner />}>
            <WebLandingScreen />
          </Suspense>
        </>
      );
  }
}
