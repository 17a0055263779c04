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
