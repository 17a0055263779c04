export * from './constants';
export * from './clientKind';
export * from './smartBanner';
export * from './title';
export * from './rooms';
export * from './sessions';
export { safeReturnTo } from './returnTo';
export {
  installRouteChunks,
  preloadRouteBundle,
  schedulePreloadChildRouteBundles,
  schedulePreloadHotRouteBundles,
} from './bundles';
export {
  childPatterns,
  createRoutePreloader,
  HOT_ROUTE_PATTERNS,
  layoutKeysFor,
  matchRoutePattern,
  schedulePreloadMarkdownParser,
  setMarkdownParserPreloader,
  TABS_LAYOUT_KEY,
  type ChunkLoader,
  type Href,
  type RoutePreloader,
} from './preload';
