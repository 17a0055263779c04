import { useGlobalSearchParams, usePathname, useSegments } from 'expo-router';
import React, { createContext, useContext, useState, type ComponentType, type ReactNode } from 'react';

// The segment after the two group segments "(protected)" and "(tabs)" names the tab.
export const ROOM_TAB_SEGMENT_INDEX = 2;

export interface TabRouteInfo {
  segments: readonly string[];
  pathname: string;
  params: Readonly<Record<string, string | string[] | undefined>>;
}

const TabRouteInfoContext = createContext<TabRouteInfo | null>(null);

/** The route information a tab screen acts on: the live one while its tab shows, else the one it was left with. */
export function useTabRouteInfo(): TabRouteInfo {
  const info = useContext(TabRouteInfoContext);
  if (!info) throw new Error('useTabRouteInfo is only available inside a tab screen');
  return info;
}

/** The tab a tabs-navigator route belongs to: "h" for "h", "evidence" for "evidence/[roomId]/[sourceId]". */
export function tabOfRouteName(routeName: string): string {
  return routeName.split('/')[0];
}

function useGatedRouteInfo(tab: string): TabRouteInfo | null {
  const segments = useSegments() as string[];
  const pathname = usePathname();
  const params = useGlobalSearchParams();
  const active = segments[ROOM_TAB_SEGMENT_INDEX] === tab;
  // Compared by value: the router may hand out equal route objects anew.
  const key = `${segments.join('/')}\n${pathname}\n${JSON.stringify(params)}`;
  const [left, setLeft] = useState<{ key: string; info: TabRouteInfo } | null>(() => (active ? { key, info: { segments, pathname, params } } : null));
  // Remembered during render (not in an effect) so the moment the tab is left its screens already see the old value.
  if (active && left?.key !== key) setLeft({ key, info: { segments, pathname, params } });
  return active ? (left?.key === key ? left.info : { segments, pathname, params }) : (left?.info ?? null);
}

export interface HiddenTabRouteGateProps {
  children?: ReactNode;
}

/**
 * A gate for one tab's screens. While the route's tab segment is `tab` its screens see the current route
 * information; while another tab shows they keep the information of the moment their tab was left, so a hidden
 * tab never reacts to the routes of the others. A tab that has never shown (mounted early by a preload) renders
 * nothing until it does: it has no route information of its own yet.
 */
export function createHiddenTabRouteGate(tab: string): ComponentType<HiddenTabRouteGateProps> {
  function HiddenTabRouteGate({ children }: HiddenTabRouteGateProps) {
    const info = useGatedRouteInfo(tab);
    if (!info) return null;
    return <TabRouteInfoContext.Provider value={info}>{children}</TabRouteInfoContext.Provider>;
  }
  HiddenTabRouteGate.displayName = `HiddenTabRouteGate(${tab})`;
  return HiddenTabRouteGate;
}

const gates = new Map<string, ComponentType<HiddenTabRouteGateProps>>();

/** One gate per tab for the life of the page, so a screen's gate never changes identity (which would remount it). */
export function hiddenTabRouteGateFor(routeName: string): ComponentType<HiddenTabRouteGateProps> {
  const tab = tabOfRouteName(routeName);
  let gate = gates.get(tab);
  if (!gate) gates.set(tab, (gate = createHiddenTabRouteGate(tab)));
  return gate;
}

export interface TabScreenLayoutArgs {
  route: { name: string };
  children: ReactNode;
}

/**
 * The screen layout of a tab's navigator: every page of `tab` behind the tab's gate, while a nested layout (named in
 * `nestedLayouts`) is passed through and gates its own pages. A gate holds its screen back for the render in which
 * its tab first shows (the router's route information catches up a render later); holding back a navigator there
 * would keep its route out of the state the address bar is written from, which then shows the tab's own path with
 * the page's params as a query (/settings for /settings/account, /h?roomId=… for /h/…).
 */
export function tabScreenLayout(tab: string, nestedLayouts: readonly string[] = []): (args: TabScreenLayoutArgs) => React.ReactElement {
  const Gate = hiddenTabRouteGateFor(tab);
  // Called by the navigator as a plain function around each screen, not rendered as a component.
  return function tabScreenLayoutFor({ route, children }) {
    return nestedLayouts.includes(route.name) ? <>{children}</> : <Gate>{children}</Gate>;
  };
}
