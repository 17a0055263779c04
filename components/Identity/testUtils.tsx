import React from 'react';
import { ThemeProvider } from 'styled-components';
import { ThemeProvider as NativeThemeProvider } from 'styled-components/native';

import { lightTheme } from '@/lib/theme';
import {
  useAuthContext,
  type AuthContextValue,
  resetIdentityConfigurationForTests,
  setClientVersionFetcherForTests,
  resetFlagsForTests,
  resetTokenStoreForTests,
} from '@/lib/identity';

// Shared by the identity component tests: the theme around a tree, and a probe that keeps the latest context.

export const wrap = (node: React.ReactNode) => (
  <ThemeProvider theme={lightTheme}>
    <NativeThemeProvider theme={lightTheme}>{node}</NativeThemeProvider>
  </ThemeProvider>
);

export const probe: { seen?: AuthContextValue } = {};

export function Probe({ showState = false }: { showState?: boolean }) {
  const value = useAuthContext();
  React.useEffect(() => {
    probe.seen = value;
  });
  return showState ? <>{value.isInitialized ? 'ready' : 'waiting'}</> : null;
}

// A fresh page on the Auth0 path: empty storage, no configuration read yet, no token-store key loaded.
export function freshAuth0Page(): void {
  localStorage.clear();
  sessionStorage.clear();
  resetIdentityConfigurationForTests();
  resetTokenStoreForTests();
  resetFlagsForTests();
  setClientVersionFetcherForTests(async () => ({ authProvider: 'auth0' }));
  probe.seen = undefined;
}
