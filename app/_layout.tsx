import { Stack } from 'expo-router';
import React, { useEffect, useState, useSyncExternalStore } from 'react';
import { GestureHandlerRootView } from 'react-native-gesture-handler';
import { enableFreeze } from 'react-native-screens';

import { UpdateRequiredModal } from '@/components/ClientVersion/UpdateRequiredModal';
import { DesktopBridges, DesktopBrowserHandoffBoundary } from '@/components/Desktop';
import { PageTitle } from '@/components/frame/PageTitle';
import { IdentitySwitch } from '@/components/Identity/IdentitySwitch';
import { ToastHost } from '@/components/kit/ToastHost';
import { AuthTelemetryObserver } from '@/components/Layout/AuthTelemetryObserver';
import { RouteErrorBoundary } from '@/components/Layout/RouteErrorBoundary';
import { cleanRetiredStorageKeys } from '@/components/Layout/rootStartup';
import { ExternalLinkWarning, PortalProvider, ROOT_PORTAL_HOST } from '@/components/overlays';
import { LanguageProvider, t } from '@/lib/i18n';
import { useInitReactQuery } from '@/lib/query';
import { ColorModeProvider } from '@/lib/theme/colorMode';
import { NavigationTheme } from '@/lib/theme/NavigationTheme';
import { ThemeProvider } from '@/lib/theme/ThemeProvider';

export const ErrorBoundary = RouteErrorBoundary;

const FONT_FAMILIES = ['Inter', 'InterItalic', 'RobotoMono', 'RobotoMonoItalic'];

function useFontsLoaded(): boolean {
  const [loaded, setLoaded] = useState(() => typeof document === 'undefined' || !document.fonts);
  const [error, setError] = useState<unknown>(null);
  useEffect(() => {
    if (loaded) return;
    let live = true;
    Promise.all(FONT_FAMILIES.map((family) => document.fonts.load(`16px "${family}"`))).then(
      () => live && setLoaded(true),
      (e) => live && setError(e),
    );
    return () => {
      live = false;
    };
  }, [loaded]);
  if (error) throw error;
  return loaded;
}

const noSubscription = () => () => undefined;

/** Runs once in the page (never in the static render); the clean-up itself runs only the first time. */
function useStorageCleanup(): boolean {
  const inPage = useSyncExternalStore(noSubscription, () => true, () => false);
  if (inPage) cleanRetiredStorageKeys();
  return inPage;
}

enableFreeze(true);

function RootBody() {
  return (
    <>
      <PageTitle name="" />
      <Stack initialRouteName="index" screenOptions={{ headerShown: false, title: 'Corvessa' }}>
        <Stack.Screen name="index" />
        <Stack.Screen name="(protected)" />
        <Stack.Screen name="(public)" />
        <Stack.Screen name="(auth)/login" />
        <Stack.Screen name="(auth)/error" />
      </Stack>
    </>
  );
}

function RootStart() {
  const cleaned = useStorageCleanup();
  const fontsLoaded = useFontsLoaded();
  useInitReactQuery();
  if (typeof window === 'undefined') return <PageTitle name={t('common.brand', 'Corvessa')} />;
  if (!cleaned || !fontsLoaded) return null;
  return (
    <ColorModeProvider>
      <LanguageProvider>
        <NavigationTheme>
          <ThemeProvider>
            <IdentitySwitch>
              <AuthTelemetryObserver />
              <PortalProvider rootHostName={ROOT_PORTAL_HOST}>
                <GestureHandlerRootView style={{ flex: 1 }}>
                  <RootBody />
                  <DesktopBridges />
                  <ExternalLinkWarning />
                  <UpdateRequiredModal />
                  <ToastHost />
                </GestureHandlerRootView>
              </PortalProvider>
            </IdentitySwitch>
          </ThemeProvider>
        </NavigationTheme>
      </LanguageProvider>
    </ColorModeProvider>
  );
}

export default function RootLayout() {
  return (
    <DesktopBrowserHandoffBoundary>
      <RootStart />
    </DesktopBrowserHandoffBoundary>
  );
}
