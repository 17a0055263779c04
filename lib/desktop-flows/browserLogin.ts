import { proxy, subscribe } from 'valtio';

import { DesktopLoginCancelledError, desktopBrowserRedirectUri } from '@/lib/identity';
import { APP_SCHEME, DESKTOP_AUTH_CALLBACK_URI } from '@/lib/platform';

import { type UnlistenFn, loadDesktopDeepLink, loadDesktopOpener } from '@/lib/desktop';

// The desktop half of the browser sign-in: open the provider's page in the system browser by way of our own
// "/login" page, then wait for the browser to hand the result back as a deep link to the callback URI.

export const DESKTOP_LOGIN_TIMEOUT_MS = 300000;
export const DESKTOP_LOGIN_ERRORS = {
  inProgress: 'A sign-in is already in progress.',
  noState: 'The sign-in request has no state.',
  timedOut: 'Sign-in timed out. Please try again.',
} as const;

export interface DesktopLoginBindings {
  onOpenUrl(handler: (urls: string[]) => void): Promise<UnlistenFn>;
  openUrl(url: string): Promise<void>;
}

async function loadShellBindings(): Promise<DesktopLoginBindings> {
  const [deepLink, opener] = await Promise.all([loadDesktopDeepLink(), loadDesktopOpener()]);
  return { onOpenUrl: deepLink.onOpenUrl, openUrl: opener.openUrl };
}

let loadBindings: () => Promise<DesktopLoginBindings> = loadShellBindings;

export function setDesktopLoginBindingsForTests(next: (() => Promise<DesktopLoginBindings>) | undefined): void {
  loadBindings = next ?? loadShellBindings;
}

export function desktopBrowserStartUrl(authorizeUrl: string): string {
  const fragment = new URLSearchParams({ desktop_authorize: authorizeUrl, desktop_scheme: APP_SCHEME });
  return `${desktopBrowserRedirectUri()}#${fragment.toString()}`;
}

// Exactly our callback URI, nothing around it, one state that is ours, and a result.
export function isAcceptedDesktopCallback(link: string, expectedState: string): boolean {
  let url: URL;
  try {
    url = new URL(link);
  } catch {
    return false;
  }
  if (`${url.protocol}//${url.host}${url.pathname}` !== DESKTOP_AUTH_CALLBACK_URI) return false;
  if (url.username || url.password || url.hash || link.includes('#')) return false;
  const states = url.searchParams.getAll('state');
  if (states.length !== 1 || states[0] !== expectedState) return false;
  return url.searchParams.has('code') || url.searchParams.has('error');
}

// Whether a browser sign-in is waiting for its deep link; the prompt renders from this.
export const desktopLoginState = proxy({ pending: false });
let pendingCancel: (() => void) | undefined;

function setPending(cancel: (() => void) | undefined): void {
  pendingCancel = cancel;
  desktopLoginState.pending = cancel !== undefined;
}

export function isDesktopLoginPending(): boolean {
  return desktopLoginState.pending;
}

export function cancelDesktopLogin(): void {
  pendingCancel?.();
}

export function subscribeToDesktopLogin(listener: () => void): () => void {
  return subscribe(desktopLoginState, listener, true);
}

function stateOf(authorizeUrl: string): string | null {
  try {
    return new URL(authorizeUrl).searchParams.get('state') || null;
  } catch {
    return null;
  }
}

export function openDesktopBrowserLogin(authorizeUrl: string): Promise<string> {
  if (pendingCancel) return Promise.reject(new Error(DESKTOP_LOGIN_ERRORS.inProgress));
  const expectedState = stateOf(authorizeUrl);
  if (!expectedState) return Promise.reject(new Error(DESKTOP_LOGIN_ERRORS.noState));

  return new Promise<string>((resolve, reject) => {
    let settled = false;
    let unlisten: UnlistenFn | undefined;
    const finish = (outcome: () => void) => {
      if (settled) return;
      settled = true;
      clearTimeout(timer);
      unlisten?.();
      unlisten = undefined;
      setPending(undefined);
      outcome();
    };
    setPending(() => finish(() => reject(new DesktopLoginCancelledError())));
    const timer = setTimeout(() => finish(() => reject(new Error(DESKTOP_LOGIN_ERRORS.timedOut))), DESKTOP_LOGIN_TIMEOUT_MS);

    void (async () => {
      try {
        const bindings = await loadBindings();
        if (settled) return;
        const stop = await bindings.onOpenUrl((urls) => {
          const accepted = urls.find((u) => isAcceptedDesktopCallback(u, expectedState));
          if (accepted) finish(() => resolve(accepted));
        });
        if (settled) stop();
        else unlisten = stop;
        if (!settled) await bindings.openUrl(desktopBrowserStartUrl(authorizeUrl));
      } catch (error) {
        finish(() => reject(error instanceof Error ? error : new Error(String(error))));
      }
    })();
  });
}
