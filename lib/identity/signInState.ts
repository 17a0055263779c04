import { setSignInStatus, type SignInStatus } from '@/lib/routes';

import type { AuthState } from './AuthContext';

// The start route asks only whether someone is signed in; the mounted provider answers through the route's state.

export function signInStatusOf(value: AuthState): SignInStatus {
  if (value.isAuthenticated && value.isInitialized) return 'signedIn';
  if (value.isLoading || (value.isAuthenticated && !value.isInitialized && !value.networkError && !value.initError)) return 'loading';
  if (value.error || value.initError || value.networkError) return 'error';
  return 'signedOut';
}

export function publishSignInStatus(next: SignInStatus): void {
  setSignInStatus(next);
}
