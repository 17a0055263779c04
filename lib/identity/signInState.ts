import { setSignInStateSource, type SignInStatus } from '@/lib/routes';

import type { AuthContextValue } from './AuthContext';

// The start route asks only whether someone is signed in; the mounted provider answers through this source.

let status: SignInStatus = 'loading';
const listeners = new Set<() => void>();

const source = {
  getSnapshot: () => status,
  subscribe(onChange: () => void) {
    listeners.add(onChange);
    return () => {
      listeners.delete(onChange);
    };
  },
};

export function signInStatusOf(value: AuthContextValue): SignInStatus {
  if (value.isAuthenticated && value.isInitialized) return 'signedIn';
  if (value.isLoading || (value.isAuthenticated && !value.isInitialized && !value.networkError && !value.initError)) return 'loading';
  if (value.error || value.initError || value.networkError) return 'error';
  return 'signedOut';
}

export function publishSignInStatus(next: SignInStatus): void {
  setSignInStateSource(source);
  if (next === status) return;
  status = next;
  for (const listener of [...listeners]) listener();
}
