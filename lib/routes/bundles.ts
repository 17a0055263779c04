// The route preloader over the chunk tables. The tables name route files, so they sit outside lib/ and are
// installed at start-up (installRouteChunks); until then every preload is a no-op.

import { createRoutePreloader, type ChunkLoader, type Href } from './preload';

let preloader = createRoutePreloader({}, {});

export function installRouteChunks(pages: Readonly<Record<string, ChunkLoader>>, layouts: Readonly<Record<string, ChunkLoader>>): void {
  preloader = createRoutePreloader(pages, layouts);
}

export const preloadRouteBundle = (href: Href) => preloader.preloadRouteBundle(href);
export const schedulePreloadHotRouteBundles = () => preloader.schedulePreloadHotRouteBundles();
export const schedulePreloadChildRouteBundles = (prefix: string) => preloader.schedulePreloadChildRouteBundles(prefix);
