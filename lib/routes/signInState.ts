import { Platform } from 'react-native';

import { isInDesktopShell } from '@/lib/platform';

// What the start route needs to know of the sign-in state. The identity layer installs its source here; until then
// nobody is signed in.

export type SignInStatus = 'loading' | 'signedIn' | 'signedOut' | 'error';

export interface SignInStateSource {
  getSnapshot(): SignInStatus;
  subscribe(onChange: () => void): () => void;
}

const SIGNED_OUT: SignInStateSource = { getSnapshot: () => 'signedOut', subscribe: () => () => {} };
let source: SignInStateSource = SIGNED_OUT;
const sourceListeners = new Set<() => void>();

export function setSignInStateSource(next: SignInStateSource | null): void {
  source = next ?? SIGNED_OUT;
  for (const listener of [...sourceListeners]) listener();
}

export function getSignInStateSource(): SignInStateSource {
  return source;
}

export function subscribeSignInStateSource(listener: () => void): () => void {
  sourceListeners.add(listener);
  return () => sourceListeners.delete(listener);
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
