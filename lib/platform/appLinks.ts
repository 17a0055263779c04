import { ENV } from '@/lib/config';
import { loadDesktopOpener } from '@/lib/desktop';

import { isAppRoutePath, isCustomSchemeRoutePath, isWebOnlyRoutePath } from './routes';
import { APP_SCHEME, isDesktopAuthCallback, isWorkOSAuthCallback } from './scheme';
import { isInDesktopShell } from './shell';

// Where the client's public, internal and former web addresses live; links on them open inside the client.
const FIXED_WEB_ORIGINS = ['https://corvessa.chat', 'https://app.corvessa.internal', 'https://chat.corvessa-labs.com'];

const trimSlashes = (s: string) => s.replace(/\/+$/, '');

export function appOrigins(appUrl = ENV.appUrl): string[] {
  const out: string[] = [];
  for (const origin of [...FIXED_WEB_ORIGINS, appUrl]) {
    const trimmed = trimSlashes(origin ?? '');
    if (trimmed && !out.includes(trimmed)) out.push(trimmed);
  }
  return out;
}

export const APP_ORIGINS = appOrigins();

const schemePrefix = () => `${APP_SCHEME}://`;
const NON_APP_QUERY_KEYS = ['oauth_error', 'import_ticket', 'oauth_complete'];

export interface ParsedAppLink {
  pathname: string;
  search: string;
  hash: string;
}

function routePathOf(link: string): string | null {
  if (!link || isDesktopAuthCallback(link) || isWorkOSAuthCallback(link)) return null;
  if (link.startsWith(schemePrefix())) return `/${link.slice(schemePrefix().length).replace(/^\/+/, '')}`;
  for (const origin of APP_ORIGINS) {
    if (link === origin) return '/';
    if (!link.startsWith(origin)) continue;
    const rest = link.slice(origin.length);
    if (rest.startsWith('/')) return rest;
    if (rest.startsWith('?') || rest.startsWith('#')) return `/${rest}`;
  }
  if (link.startsWith('/') && !link.startsWith('//')) return link;
  return null;
}

function splitPath(path: string): ParsedAppLink {
  const hashAt = path.indexOf('#');
  const hash = hashAt < 0 ? '' : path.slice(hashAt);
  const beforeHash = hashAt < 0 ? path : path.slice(0, hashAt);
  const queryAt = beforeHash.indexOf('?');
  const search = queryAt < 0 ? '' : beforeHash.slice(queryAt);
  let pathname = queryAt < 0 ? beforeHash : beforeHash.slice(0, queryAt);
  if (!pathname) pathname = '/';
  else if (!pathname.startsWith('/')) pathname = `/${pathname}`;
  return { pathname, search, hash };
}

export function normalizePathname(pathname: string): string {
  let decoded = pathname;
  try {
    decoded = decodeURIComponent(pathname);
  } catch {
    // keep it undecoded
  }
  const out: string[] = [];
  for (const segment of decoded.split('/')) {
    if (segment === '' || segment === '.') continue;
    if (segment === '..') out.pop();
    else out.push(segment);
  }
  return `/${out.join('/')}`;
}

function isAppRouteFor(link: string, path: string): boolean {
  const pathname = normalizePathname(splitPath(path).pathname);
  if (isWebOnlyRoutePath(pathname)) return false;
  return link.startsWith(schemePrefix()) ? isCustomSchemeRoutePath(pathname) : isAppRoutePath(pathname);
}

export function isAppLink(link: string): boolean {
  const trimmed = link.trim();
  if (!trimmed) return false;
  const path = routePathOf(trimmed);
  return path !== null && isAppRouteFor(trimmed, path);
}

export function parseAppLink(link: string): ParsedAppLink | null {
  if (!isAppLink(link)) return null;
  const trimmed = link.trim();
  const parts = splitPath(routePathOf(trimmed) as string);
  const query = new URLSearchParams(parts.search);
  if (NON_APP_QUERY_KEYS.some((key) => query.has(key))) return null;
  return parts;
}

export function resolveAppHref(link: string): string | null {
  const parsed = parseAppLink(link);
  return parsed ? parsed.pathname + parsed.search + parsed.hash : null;
}

export function resolveNonAppWebUrl(link: string): string | null {
  const trimmed = link.trim();
  if (!trimmed) return null;
  const path = routePathOf(trimmed);
  if (path === null || isAppRouteFor(trimmed, path)) return null;
  if (/^https?:\/\//i.test(trimmed)) return trimmed;
  return trimSlashes(ENV.appUrl) + path;
}

// In-app navigation. The root layout installs the router, so that lib/ never loads it.
export interface AppNavigator {
  push(href: string): void;
  replace(href: string): void;
}

let appNavigator: AppNavigator | undefined;

export function setAppNavigator(navigator: AppNavigator | undefined): void {
  appNavigator = navigator;
}

export function openAppLink(link: string, options: { replace?: boolean } = {}): boolean {
  const href = resolveAppHref(link);
  if (href === null || !appNavigator) return false;
  if (options.replace) appNavigator.replace(href);
  else appNavigator.push(href);
  return true;
}

export const TRY_OPEN_NATIVE_APP_MS = 1200;

export function tryOpenNativeApp(pathWithQuery: string): Promise<'opened' | 'none'> {
  if (typeof window === 'undefined' || typeof document === 'undefined') return Promise.resolve('none');
  return new Promise((resolve) => {
    let done = false;
    const finish = (outcome: 'opened' | 'none') => {
      if (done) return;
      done = true;
      document.removeEventListener('visibilitychange', onVisibility);
      window.removeEventListener('blur', onBlur);
      clearTimeout(timer);
      resolve(outcome);
    };
    const onVisibility = () => {
      if (document.visibilityState === 'hidden') finish('opened');
    };
    const onBlur = () => finish('opened');
    document.addEventListener('visibilitychange', onVisibility);
    window.addEventListener('blur', onBlur);
    const timer = setTimeout(() => finish('none'), TRY_OPEN_NATIVE_APP_MS);
    try {
      window.location.href = schemePrefix() + pathWithQuery.replace(/^\/+/, '');
    } catch {
      finish('none');
    }
  });
}

// Labels of letters, digits and inner hyphens; a last label of two or more letters; an optional port; then an
// optional path, query or fragment.
const BARE_HOST = /^(?:[a-z0-9](?:[a-z0-9-]*[a-z0-9])?\.)+[a-z]{2,}(?::\d{1,5})?(?:[/?#].*)?$/i;

export function normalizeUrl(url: string): string {
  if (url.startsWith('//')) return `https:${url}`;
  if (BARE_HOST.test(url)) return `https://${url}`;
  return url;
}

export function isExternalUrl(url: string): boolean {
  if (!url) return false;
  return /^(?:https?:)?\/\//i.test(url) || BARE_HOST.test(url);
}

// Only these leave the client; anything else (javascript:, data:, file:, other schemes) is never opened.
const OPENABLE_PROTOCOLS = ['http:', 'https:', 'mailto:', 'tel:'];

export function isOpenableExternalUrl(url: string): boolean {
  try {
    return OPENABLE_PROTOCOLS.includes(new URL(url).protocol);
  } catch {
    return false;
  }
}

function openInNewContext(url: string): void {
  if (typeof window !== 'undefined') window.open(url, '_blank', 'noopener,noreferrer');
}

export async function openExternalUrl(url: string, options: { forceExternal?: boolean } = {}): Promise<void> {
  const normalized = normalizeUrl(url);
  if (!options.forceExternal && openAppLink(normalized)) return;
  if (!isOpenableExternalUrl(normalized)) {
    console.warn('Refusing to open a link of this kind:', normalized);
    return;
  }
  if (!isInDesktopShell()) {
    openInNewContext(normalized);
    return;
  }
  try {
    const { openUrl } = await loadDesktopOpener();
    await openUrl(normalized);
  } catch (error) {
    console.error('Could not open the link in the system browser', error);
    // A link the shell refused would only be refused again, and the web view must never load it instead.
    if (!isShellRefusal(error)) openInNewContext(normalized);
  }
}

function isShellRefusal(error: unknown): boolean {
  const message = error instanceof Error ? error.message : String(error);
  return /not allowed|refused/i.test(message);
}
