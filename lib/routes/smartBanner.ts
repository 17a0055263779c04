// The store banner for the phone app: shown only on the service's own web hosts (and loopback for development),
// never on web-only routes. The desktop shell's origin is not in the list, so it never shows there.

export const SMART_BANNER_HOSTS: readonly string[] = ['localhost', '127.0.0.1'];
export const SMART_BANNER_WEB_ONLY_SEGMENTS: readonly string[] = ['connect', 'evidence'];
// A deployment setting; empty means no banner.
export const IOS_APP_STORE_ID = '';

export function shouldShowSmartBanner(host: string, pathname: string): boolean {
  if (!SMART_BANNER_HOSTS.includes(host)) return false;
  const first = pathname.split('/').filter(Boolean)[0] ?? '';
  return !SMART_BANNER_WEB_ONLY_SEGMENTS.includes(first);
}

// JSON that is safe inside an inline script element.
export function scriptSafeJson(value: unknown): string {
  return JSON.stringify(value)
    .replace(/</g, '\\u003c')
    .replace(/>/g, '\\u003e')
    .replace(/\//g, '\\u002f')
    .replace(/\u2028/g, '\\u2028')
    .replace(/\u2029/g, '\\u2029');
}

export function buildSmartBannerInitScript(appStoreId: string = IOS_APP_STORE_ID): string {
  return [
    '(function(){try{',
    `var hosts=${scriptSafeJson(SMART_BANNER_HOSTS)};`,
    `var webOnly=${scriptSafeJson(SMART_BANNER_WEB_ONLY_SEGMENTS)};`,
    `var appId=${scriptSafeJson(appStoreId)};`,
    'if(!appId)return;',
    'var l=window.location;',
    'if(hosts.indexOf(l.hostname)<0)return;',
    "var first=l.pathname.split('/').filter(Boolean)[0]||'';",
    'if(webOnly.indexOf(first)>=0)return;',
    "var m=document.createElement('meta');",
    "m.name='apple-itunes-app';",
    "m.content='app-id='+appId+', app-argument='+l.origin+l.pathname+l.search;",
    'document.head.appendChild(m);',
    '}catch(e){}})();',
  ].join('');
}

export const APPLE_SMART_BANNER_META = 'apple-itunes-app';

type PageLocation = Pick<Location, 'hostname' | 'origin' | 'pathname' | 'search'>;

/** Brings the page's store-banner meta in line with the rule for `location`: added, updated or removed. */
export function syncAppleSmartBanner(doc: Document, location: PageLocation, appStoreId: string = IOS_APP_STORE_ID): void {
  const existing = doc.head.querySelector<HTMLMetaElement>(`meta[name="${APPLE_SMART_BANNER_META}"]`);
  if (!appStoreId || !shouldShowSmartBanner(location.hostname, location.pathname)) {
    existing?.remove();
    return;
  }
  const meta = existing ?? doc.createElement('meta');
  meta.name = APPLE_SMART_BANNER_META;
  meta.content = `app-id=${appStoreId}, app-argument=${location.origin}${location.pathname}${location.search}`;
  if (!existing) doc.head.appendChild(meta);
}
