import { Platform } from 'react-native';
import { proxy, useSnapshot } from 'valtio';

import { isInDesktopShell } from '@/lib/platform';

// What the start route needs to know of the sign-in state. The mounted identity provider publishes it here; until
// then nobody is signed in.

export type SignInStatus = 'loading' | 'signedIn' | 'signedOut' | 'error';

export const signInState = proxy<{ status: SignInStatus }>({ status: 'signedOut' });

export function setSignInStatus(status: SignInStatus): void {
  signInState.status = status;
}

export function useSignInStatus(): SignInStatus {
  return useSnapshot(signInState, { sync: true }).status;
}

export type IndexDecision = 'spinner' | 'signInError' | 'home' | 'landing' | 'login';

export type ClientKind = 'browser' | 'desktopShell' | 'phoneApp';

export function decideIndexRoute(status: SignInStatus, client: ClientKind): IndexDecision {
  switch (status) {
    case 'loading':
      return 'spinner';
    case 'error':
      return 'signInError';
    case 'signedIn':
      return 'home';
    default:
      return client === 'browser' ? 'landing' : 'login';
  }
}

// The shell serves the client from its own scheme and puts its bridge object on the window.
export function currentClientKind(): ClientKind {
  if (Platform.OS !== 'web') return 'phoneApp';
  if (typeof window === 'undefined') return 'browser';
  if (isInDesktopShell() || window.location?.protocol === 'corvessa:') return 'desktopShell';
  return 'browser';
}
