import {
  APP_SCHEME,
  createColdStartDedup,
  openAppLink,
  openExternalUrl,
  resolveAppHref,
  resolveNonAppWebUrl,
} from '@/lib/platform';
import type { UnlistenFn } from '@/lib/desktop';

export interface DeepLinkBindings {
  getCurrent(): Promise<string[] | null>;
  onOpenUrl(handler: (urls: string[]) => void): Promise<UnlistenFn>;
}

export interface DeepLinkHandlerDeps {
  load: () => Promise<DeepLinkBindings>;
  now?: () => number;
}

// Reads the launch link, then follows later launches, until the returned stop function runs.
export function startDeepLinkHandler({ load, now = Date.now }: DeepLinkHandlerDeps): () => void {
  let cancelled = false;
  let unlisten: UnlistenFn | undefined;
  const dedup = createColdStartDedup(now);

  const handle = (urls: string[] | null | undefined) => {
    if (cancelled || !urls || urls.length === 0) return;
    const representative = urls.find((u) => resolveAppHref(u) !== null) ?? urls[0];
    const kind = dedup.classify(representative);
    if (kind === 'skip') return;
    for (const url of urls) {
      if (openAppLink(url, { replace: kind === 'replace' })) return;
    }
    for (const url of urls) {
      if (!url.startsWith(`${APP_SCHEME}://`)) continue;
      const web = resolveNonAppWebUrl(url);
      if (web) {
        void openExternalUrl(web, { forceExternal: true });
        return;
      }
    }
  };

  void (async () => {
    try {
      const bindings = await load();
      const current = await bindings.getCurrent();
      if (!cancelled) handle(current);
      if (cancelled) return;
      const stop = await bindings.onOpenUrl(handle);
      if (cancelled) stop();
      else unlisten = stop;
    } catch (error) {
      console.error('Deep link setup failed:', error);
    }
  })();

  return () => {
    cancelled = true;
    unlisten?.();
    unlisten = undefined;
  };
}
