// How the identity layer replaces the current route. The root layout installs the router's own replace; until then
// (and in tests) the address bar is rewritten in place.

export type RouteReplacer = (route: string) => void;

const historyReplace: RouteReplacer = (route) => window.history.replaceState(window.history.state, '', route);
let replacer: RouteReplacer = historyReplace;

export function setRouteReplacer(next: RouteReplacer | null): void {
  replacer = next ?? historyReplace;
}

export function replaceRoute(route: string): void {
  replacer(route);
}

// Loading a page afresh (after a switch or a sign-out). Tests install their own to see where the page would go.
export type PageLoader = (path: string) => void;

const assignLocation: PageLoader = (path) => window.location.assign(path);
let loader: PageLoader = assignLocation;

export function setPageLoader(next: PageLoader | null): void {
  loader = next ?? assignLocation;
}

export function reloadAt(path: string): void {
  loader(path);
}
