import { ENV } from '@/lib/config';

// The loopback API that the development server on port 8081 talks to.
const DEV_SERVER_PORT = '8081';
const LOOPBACK_API = 'http://127.0.0.1:3000';
const LOOPBACK_HOSTS = new Set(['localhost', '127.0.0.1']);

export function versionedPath(path: string): string {
  const version = ENV.apiVersion;
  if (!version || !path.startsWith('/api/')) return path;
  return `/api/${version}/${path.slice('/api/'.length)}`;
}

export function versionedWsPath(pathOrUrl: string): string {
  const version = ENV.apiVersion;
  if (!version || !pathOrUrl.includes('/ws/')) return pathOrUrl;
  return pathOrUrl.replace('/ws/', `/ws/${version}/`);
}

function pageLocation(): { protocol: string; host: string; hostname: string; port: string } | undefined {
  if (typeof window === 'undefined' || !window.location) return undefined;
  return window.location;
}

function isDevServer(loc: { hostname: string; port: string }): boolean {
  return LOOPBACK_HOSTS.has(loc.hostname) && loc.port === DEV_SERVER_PORT;
}

export function apiBaseUrl(): string {
  const configured = ENV.apiUrl.endsWith('/') ? ENV.apiUrl.slice(0, -1) : ENV.apiUrl;
  if (configured) return configured;
  const loc = pageLocation();
  if (!loc) return '';
  if (isDevServer(loc)) return LOOPBACK_API;
  return `${loc.protocol}//${loc.host}`;
}

export function resolveApiUrl(pathOrUrl: string | null | undefined): string | undefined {
  if (!pathOrUrl) return undefined;
  const text = pathOrUrl.trim();
  if (!text) return undefined;
  const base = apiBaseUrl();
  if (text.startsWith('/')) return base + text;
  try {
    const url = new URL(text);
    if (url.pathname.startsWith('/api/') && isDevServer(url)) return base + url.pathname + url.search + url.hash;
  } catch {
    // not an absolute URL: returned as given
  }
  return text;
}

// Origins compared by scheme and host, so the shell's custom scheme (whose URL origin is opaque) compares too.
function originOf(url: URL): string {
  return `${url.protocol}//${url.host}`;
}

export function isAppApiUrl(url: string | null | undefined): boolean {
  if (!url) return false;
  const root = resolveApiUrl('/api/');
  if (!root) return false;
  try {
    const target = new URL(url);
    const api = new URL(root);
    return originOf(target) === originOf(api) && target.pathname.startsWith('/api/');
  } catch {
    return false;
  }
}

/** A picture path of the service is served from its API origin. */
export function resolveAvatarUri(picture: string | null | undefined): string | undefined {
  if (!picture) return undefined;
  if (/^(https?:|data:|blob:)/i.test(picture)) return picture;
  try {
    return new URL(picture, ENV.apiUrl || (typeof window !== 'undefined' ? window.location.origin : undefined)).toString();
  } catch {
    return undefined;
  }
}
