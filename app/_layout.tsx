import { router, Stack, useNavigationContainerRef, type ErrorBoundaryProps } from 'expo-router';
import React, { useEffect, useSyncExternalStore } from 'react';
import { GestureHandlerRootView } from 'react-native-gesture-handler';
import { EventProvider } from 'react-native-outside-press';
import { enableFreeze } from 'react-native-screens';

import { UpdateRequiredModal } from '@/components/ClientVersion/UpdateRequiredModal';
import { DesktopBridges, DesktopBrowserHandoffBoundary } from '@/components/Desktop';
import { PageTitle } from '@/components/frame/PageTitle';
import { useAppleSmartBannerSync } from '@/components/frame/smartBannerSync';
import * as SplashScreen from '@/components/frame/Splash';
import { useFontsLoaded, useHideSplashWhenReady } from '@/components/frame/SplashGate';
import { IdentitySwitch } from '@/components/Identity/IdentitySwitch';
import { ToastHost } from '@/components/kit/ToastHost';
import { AuthTelemetryObserver } from '@/components/Layout/AuthTelemetryObserver';
import { OpenInAppBanner } from '@/components/Layout/OpenInAppBanner';
import { RouteErrorBoundary } from '@/components/Layout/RouteErrorBoundary';
import { cleanRetiredStorageKeys } from '@/components/Layout/rootStartup';
import { NavigationTheme } from '@/components/navigation/NavigationTheme';
import { ExternalLinkWarning, PortalProvider, ROOT_PORTAL_HOST } from '@/components/overlays';
import { LanguageProvider, t, useI18nReady } from '@/lib/i18n';
import { navigationIntegration, wrapRootLayout } from '@/lib/error-reporting';
import { setAppNavigator } from '@/lib/platform';
import { useInitReactQuery } from '@/lib/query';
import { ColorModeProvider, ThemeProvider } from '@/lib/theme';

// An error screen in place of the app takes the splash down too.
export function ErrorBoundary(props: ErrorBoundaryProps) {
  useHideSplashWhenReady(true);
  return <RouteErrorBoundary {...props} />;
}

// The splash stays up until the fonts are in, then fades out.
void SplashScreen.preventAutoHideAsync();
SplashScreen.setOptions({ duration: 1000, fade: true });

const noSubscription = () => () => undefined;

/** Runs once in the page (never in the static render); the clean-up itself runs only the first time. */
function useStorageCleanup(): boolean {
  const inPage = useSyncExternalStore(noSubscription, () => true, () => false);
  if (inPage) cleanRetiredStorageKeys();
  return inPage;
}

enableFreeze(true);
// App links (deep links, links inside messages) navigate through the router.
setAppNavigator({ push: (href) => router.push(href as never), replace: (href) => router.replace(href as never) });

function RootBody() {
  useAppleSmartBannerSync();
  const navigationRef = useNavigationContainerRef();
  useEffect(() => navigationIntegration.registerNavigationContainer(navigationRef), [navigationRef]);
  return (
    <>
      <PageTitle name="" />
      <OpenInAppBanner />
      <Stack initialRouteName="index" screenOptions={{ headerShown: false, title: 'Corvessa' }}>
        <Stack.Screen name="index" />
        <Stack.Screen name="(protected)" />
        <Stack.Screen name="(public)" />
        <Stack.Screen name="(auth)/login" />
        <Stack.Screen name="(auth)/error" />
      </Stack>
      <UpdateRequiredModal />
      <ToastHost />
    </>
  );
}

function RootStart() {
  const cleaned = useStorageCleanup();
  const fontsLoaded = useFontsLoaded();
  const textsLoaded = useI18nReady();
  useInitReactQuery();
  useHideSplashWhenReady(cleaned && fontsLoaded && textsLoaded);
  if (typeof window === 'undefined') return <PageTitle name={t('common.brand', 'Corvessa')} />;
  if (!cleaned || !fontsLoaded || !textsLoaded) return null;
  return (
    <ColorModeProvider>
      <LanguageProvider>
        <NavigationTheme>
          <ThemeProvider>
            <IdentitySwitch>
              <AuthTelemetryObserver />
              <PortalProvider rootHostName={ROOT_PORTAL_HOST}>
                <GestureHandlerRootView style={{ flex: 1 }}>
                  <EventProvider>
                    <RootBody />
                    {/* After the routes: the desktop sign-in prompt (with the shell bridges) and the link warning. */}
                    <DesktopBridges />
                    <ExternalLinkWarning />
                  </EventProvider>
                </GestureHandlerRootView>
              </PortalProvider>
            </IdentitySwitch>
          </ThemeProvider>
        </NavigationTheme>
      </LanguageProvider>
    </ColorModeProvider>
  );
}

function RootLayout() {
  return (
    <DesktopBrowserHandoffBoundary>
      <RootStart />
    </DesktopBrowserHandoffBoundary>
  );
}

// Importing error reporting above started it, before the first render of the layout.
export default wrapRootLayout(RootLayout);
