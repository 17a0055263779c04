import { ENV } from '@/lib/config';
import { currentClientKind } from '@/lib/routes';

import { getIdentityConfiguration, type IdentityConfiguration } from './config';

// Ordinary browsers sign in through the service's cookie sessions on WorkOS, and on Auth0 when the setting asks.
export function usesCookieAuth(config: IdentityConfiguration = getIdentityConfiguration()): boolean {
  if (typeof window === 'undefined') return false;
  if (currentClientKind() !== 'browser') return false;
  return ENV.browserCookieAuth || config.provider === 'workos';
}

export function inDesktopShell(): boolean {
  return currentClientKind() === 'desktopShell';
}
