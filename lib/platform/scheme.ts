import { ENV } from '@/lib/config';

// The deep-link scheme of each stage, and the two callback addresses that belong to the desktop sign-in and are
// never treated as app links.

export const APP_STAGE_SCHEMES = ['chat.corvessa', 'corvessa-preview', 'corvessachat'] as const;

export function getAppSchemeForStage(stage: string, options: { isStorybook?: boolean } = {}): string {
  if (options.isStorybook) return 'corvessa-storybook';
  if (stage === 'preview') return 'corvessa-preview';
  if (stage === 'development' || stage === 'testing') return 'corvessachat';
  return 'chat.corvessa';
}

export const APP_SCHEME = getAppSchemeForStage(ENV.appStage);
export const DESKTOP_AUTH_CALLBACK_URI = `${APP_SCHEME}://auth/callback`;
export const WORKOS_AUTH_CALLBACK_URI = `${APP_SCHEME}://auth/workos`;

export function isStageScheme(scheme: string): boolean {
  return (APP_STAGE_SCHEMES as readonly string[]).includes(scheme);
}

function isSchemeUri(url: string, path: string): boolean {
  let parsed: URL;
  try {
    parsed = new URL(url.trim());
  } catch {
    return false;
  }
  return parsed.protocol === `${APP_SCHEME}:` && parsed.host === 'auth' && parsed.pathname === path;
}

export function isDesktopAuthCallback(url: string): boolean {
  return isSchemeUri(url, '/callback');
}

export function isWorkOSAuthCallback(url: string): boolean {
  return isSchemeUri(url, '/workos');
}
