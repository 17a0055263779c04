import { ENV } from '@/lib/config';
import { getAppSchemeForStage } from '@/lib/platform';

// The hand-off that opens the provider's page in the system browser and waits for the app-scheme callback lives
// with the desktop bridge; the token paths reach it only through this opener.

export type DesktopBrowserLoginOpener = (authorizeUrl: string) => Promise<string>;

export class DesktopLoginCancelledError extends Error {
  constructor() {
    super('Sign-in cancelled.');
    this.name = 'DesktopLoginCancelledError';
  }
}

// One rule for the stage's scheme, shared with the deep-link handler, so the callback it accepts is the one the
// token path expects.
export function appScheme(stage = ENV.appStage): string {
  return getAppSchemeForStage(stage);
}

export function desktopAuthCallbackUri(): string {
  return `${appScheme()}://auth/callback`;
}

export function desktopBrowserRedirectUri(): string {
  return new URL('/login', ENV.appUrl).toString();
}

let opener: DesktopBrowserLoginOpener | undefined;

export function setDesktopBrowserLoginOpener(next: DesktopBrowserLoginOpener | undefined): void {
  opener = next;
}

export function openDesktopBrowserLogin(authorizeUrl: string): Promise<string> {
  if (!opener) return Promise.reject(new Error('Sign-in did not complete'));
  return opener(authorizeUrl);
}
