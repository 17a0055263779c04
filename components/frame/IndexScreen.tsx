import { Redirect } from 'expo-router';
import { lazy, Suspense, useSyncExternalStore } from 'react';

import { t } from '@/lib/i18n';
import {
  HOME_ROUTE,
  LOGIN_ROUTE,
  currentClientKind,
  decideIndexRoute,
  getSignInStateSource,
  subscribeSignInStateSource,
  type SignInStatus,
} from '@/lib/routes';

import { FullScreenSpinner } from './FullScreenSpinner';
import { PageTitle } from './PageTitle';
import { ScreenPlaceholder } from './ScreenPlaceholder';

const WebLandingScreen = lazy(() => import('./WebLandingScreen'));

const noSubscription = () => () => {};
const isClient = () => true;
const isServer = () => false;

function useSignInStatus(): SignInStatus {
  const source = useSyncExternalStore(subscribeSignInStateSource, getSignInStateSource, getSignInStateSource);
  return useSyncExternalStore(source.subscribe, source.getSnapshot, () => 'loading' as SignInStatus);
}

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
